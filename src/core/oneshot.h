#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace dovro {

// Received instead of a value when the sender went away without sending.
struct ChannelClosed {
  static constexpr const char* kDescription = "channel closed";
};

template <typename T>
using Received = std::variant<T, ChannelClosed>;

namespace oneshot_detail {

template <typename T>
struct State {
  std::mutex mu;
  std::optional<T> value;
  bool closed = false;  // sender gone, sent or not
  bool receiver_gone = false;
  std::function<void(Received<T>)> then;
};

}  // namespace oneshot_detail

// One value, once. The receiver never blocks: it hands over a continuation, which runs on the
// thread that completes the channel (or at once, if the outcome is already known). That lets a
// command wait for a dialog without holding a worker thread.
template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<oneshot_detail::State<T>> s) : s_(std::move(s)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& o) noexcept {
    if (this != &o) {
      Close();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { Close(); }

  // Gives the value back when nobody can receive it any more.
  std::optional<T> Send(T value) {
    if (!s_) return std::optional<T>(std::move(value));
    auto s = std::move(s_);
    std::function<void(Received<T>)> then;
    {
      std::lock_guard lock(s->mu);
      s->closed = true;
      if (s->receiver_gone) return std::optional<T>(std::move(value));
      if (s->then) {
        then = std::move(s->then);
      } else {
        s->value.emplace(std::move(value));
        return std::nullopt;
      }
    }
    then(Received<T>(std::in_place_index<0>, std::move(value)));
    return std::nullopt;
  }

 private:
  void Close() {
    if (!s_) return;
    auto s = std::move(s_);
    std::function<void(Received<T>)> then;
    {
      std::lock_guard lock(s->mu);
      s->closed = true;
      then = std::move(s->then);
    }
    if (then) then(Received<T>(ChannelClosed{}));
  }

  std::shared_ptr<oneshot_detail::State<T>> s_;
};

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<oneshot_detail::State<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (!s_) return;
    std::lock_guard lock(s_->mu);
    s_->receiver_gone = true;
  }

  // Consumes the receiver; `k` runs exactly once with the value or ChannelClosed.
  void Then(std::function<void(Received<T>)> k) && {
    auto s = std::move(s_);
    std::unique_lock lock(s->mu);
    s->receiver_gone = true;  // from here on the continuation stands in for the receiver
    if (s->value) {
      T v = std::move(*s->value);
      s->value.reset();
      lock.unlock();
      k(Received<T>(std::in_place_index<0>, std::move(v)));
    } else if (s->closed) {
      lock.unlock();
      k(Received<T>(ChannelClosed{}));
    } else {
      s->receiver_gone = false;
      s->then = std::move(k);
    }
  }

 private:
  std::shared_ptr<oneshot_detail::State<T>> s_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> Oneshot() {
  auto s = std::make_shared<oneshot_detail::State<T>>();
  return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace dovro
