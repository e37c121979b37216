/*
 * Checks the one-shot channel first alone on one thread, then together with the worker pool. The
 * single-threaded tests fix the contract: a continuation runs once, with the value or with the
 * closed mark, whichever side acts first. The pool tests then move each end into its own task, so
 * that the order is left to the scheduler. Results come back through locals captured by reference,
 * which must outlive the continuations.
 */
#include "core/oneshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "core/worker_pool.h"

namespace dovro {
namespace {

// Collects what a continuation saw: the value, or "closed".
std::string Seen(const Received<std::string>& r) {
  if (std::holds_alternative<ChannelClosed>(r)) return ChannelClosed::kDescription;
  return std::get<0>(r);
}

TEST(Oneshot, DeliversTheValueWhicheverSideComesFirst) {
  {
    auto [tx, rx] = Oneshot<std::string>();
    EXPECT_FALSE(tx.Send("early"));
    std::string got;
    // The value is already there, so the continuation has to run inside `Then`; the next line
    // looks at `got` without waiting.
    std::move(rx).Then([&](const Received<std::string>& r) { got = Seen(r); });
    EXPECT_EQ(got, "early");
  }
  {
    auto [tx, rx] = Oneshot<std::string>();
    std::string got;
    std::move(rx).Then([&](const Received<std::string>& r) { got = Seen(r); });
    EXPECT_EQ(got, "");
    EXPECT_FALSE(tx.Send("late"));
    EXPECT_EQ(got, "late");
  }
}

TEST(Oneshot, DroppedSenderClosesTheChannel) {
  for (bool attach_first : {true, false}) {
    auto channel = Oneshot<std::string>();
    Sender<std::string>& tx = channel.first;
    Receiver<std::string>& rx = channel.second;
    std::string got;
    int calls = 0;
    auto attach = [&] {
      std::move(rx).Then([&](const Received<std::string>& r) {
        got = Seen(r);
        ++calls;
      });
    };
    // With true the continuation is waiting when the sender goes; with false it is attached to a
    // channel already closed. `calls` would show a second run, which `got` alone would hide.
    if (attach_first) attach();
    { auto gone = std::move(tx); }
    if (!attach_first) attach();
    EXPECT_EQ(got, "channel closed");
    EXPECT_EQ(calls, 1);
  }
}

TEST(Oneshot, SendWithoutReceiverHandsTheValueBack) {
  auto [tx, rx] = Oneshot<std::string>();
  { auto gone = std::move(rx); }
  // An undelivered value comes back to the caller, where a delivered one gives a false result as
  // in the first test.
  EXPECT_EQ(tx.Send("unwanted"), "unwanted");
}

TEST(WorkerPool, WaitingForAChannelHoldsNoThread) {
  // One thread only: if the first task blocked until the second sent, this would hang.
  WorkerPool pool(1);
  auto [tx, rx] = Oneshot<std::string>();
  std::promise<std::string> done;
  // Holding the receiver through a shared_ptr keeps the lambda copyable even if the receiver
  // itself can only be moved.
  pool.Spawn([&pool, &done, rx = std::make_shared<Receiver<std::string>>(std::move(rx))]() mutable {
    std::move(*rx).Then([&pool, &done](const Received<std::string>& r) {
      // The text is copied into the task because `r` is a reference and the task runs after the
      // continuation has returned.
      pool.Spawn([&done, v = Seen(r)] { done.set_value("resumed with " + v); });
    });
  });
  pool.Spawn([tx = std::make_shared<Sender<std::string>>(std::move(tx))] { tx->Send("answer"); });
  EXPECT_EQ(done.get_future().get(), "resumed with answer");
}

TEST(WorkerPool, ChannelsAcrossThreadsDeliverEveryValueOnce) {
  constexpr int kN = 200;
  std::atomic<int> values{0}, closed{0};
  {
    WorkerPool pool(4);
    for (int i = 0; i < kN; ++i) {
      auto [tx, rx] = Oneshot<std::string>();
      auto stx = std::make_shared<Sender<std::string>>(std::move(tx));
      auto srx = std::make_shared<Receiver<std::string>>(std::move(rx));
      pool.Spawn([srx, &values, &closed] {
        std::move(*srx).Then([&](const Received<std::string>& r) {
          (std::holds_alternative<ChannelClosed>(r) ? closed : values)++;
        });
      });
      // Even indices send and odd ones drop the sender, so 200 channels must give 100 values and
      // 100 closings.
      if (i % 2 == 0) {
        pool.Spawn([stx] { stx->Send("v"); });
      } else {
        // Moving the sender out of the shared object ends it with this task, even while another
        // copy of `stx` is still held.
        pool.Spawn([stx] { auto gone = std::move(*stx); });
      }
    }
  }  // joins after the queue is drained
  EXPECT_EQ(values.load(), kN / 2);
  EXPECT_EQ(closed.load(), kN / 2);
}

}  // namespace
}  // namespace dovro
