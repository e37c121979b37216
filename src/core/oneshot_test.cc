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
std::string seen(const Received<std::string>& r) {
  if (std::holds_alternative<ChannelClosed>(r)) return ChannelClosed::kDescription;
  return std::get<0>(r);
}

TEST(Oneshot, DeliversTheValueWhicheverSideComesFirst) {
  {
    auto [tx, rx] = oneshot<std::string>();
    EXPECT_FALSE(tx.send("early"));
    std::string got;
    std::move(rx).then([&](const Received<std::string>& r) { got = seen(r); });
    EXPECT_EQ(got, "early");
  }
  {
    auto [tx, rx] = oneshot<std::string>();
    std::string got;
    std::move(rx).then([&](const Received<std::string>& r) { got = seen(r); });
    EXPECT_EQ(got, "");
    EXPECT_FALSE(tx.send("late"));
    EXPECT_EQ(got, "late");
  }
}

TEST(Oneshot, DroppedSenderClosesTheChannel) {
  for (bool attach_first : {true, false}) {
    auto channel = oneshot<std::string>();
    Sender<std::string>& tx = channel.first;
    Receiver<std::string>& rx = channel.second;
    std::string got;
    int calls = 0;
    auto attach = [&] {
      std::move(rx).then([&](const Received<std::string>& r) {
        got = seen(r);
        ++calls;
      });
    };
    if (attach_first) attach();
    { auto gone = std::move(tx); }
    if (!attach_first) attach();
    EXPECT_EQ(got, "channel closed");
    EXPECT_EQ(calls, 1);
  }
}

TEST(Oneshot, SendWithoutReceiverHandsTheValueBack) {
  auto [tx, rx] = oneshot<std::string>();
  { auto gone = std::move(rx); }
  EXPECT_EQ(tx.send("unwanted"), "unwanted");
}

TEST(WorkerPool, WaitingForAChannelHoldsNoThread) {
  // One thread only: if the first task blocked until the second sent, this would hang.
  WorkerPool pool(1);
  auto [tx, rx] = oneshot<std::string>();
  std::promise<std::string> done;
  pool.spawn([&pool, &done, rx = std::make_shared<Receiver<std::string>>(std::move(rx))]() mutable {
    std::move(*rx).then([&pool, &done](const Received<std::string>& r) {
      pool.spawn([&done, v = seen(r)] { done.set_value("resumed with " + v); });
    });
  });
  pool.spawn([tx = std::make_shared<Sender<std::string>>(std::move(tx))] { tx->send("answer"); });
  EXPECT_EQ(done.get_future().get(), "resumed with answer");
}

TEST(WorkerPool, ChannelsAcrossThreadsDeliverEveryValueOnce) {
  constexpr int kN = 200;
  std::atomic<int> values{0}, closed{0};
  {
    WorkerPool pool(4);
    for (int i = 0; i < kN; ++i) {
      auto [tx, rx] = oneshot<std::string>();
      auto stx = std::make_shared<Sender<std::string>>(std::move(tx));
      auto srx = std::make_shared<Receiver<std::string>>(std::move(rx));
      pool.spawn([srx, &values, &closed] {
        std::move(*srx).then([&](const Received<std::string>& r) {
          (std::holds_alternative<ChannelClosed>(r) ? closed : values)++;
        });
      });
      if (i % 2 == 0) {
        pool.spawn([stx] { stx->send("v"); });
      } else {
        pool.spawn([stx] { auto gone = std::move(*stx); });
      }
    }
  }  // joins after the queue is drained
  EXPECT_EQ(values.load(), kN / 2);
  EXPECT_EQ(closed.load(), kN / 2);
}

}  // namespace
}  // namespace dovro
