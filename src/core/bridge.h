#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/bridge_key.h"
#include "core/command_handler.h"
#include "core/permissions.h"
#include "core/worker_pool.h"

namespace dovro {

// Names the page and the shell agree on for the transport.
inline constexpr const char* kBridgeScheme = "ipc";
inline constexpr const char* kBridgeHost = "localhost";
inline constexpr const char* kPageOrigin = "dovro://localhost";
inline constexpr const char* kKeyHeader = "Dovro-Key";

// One call as it arrived over the transport.
struct BridgeRequest {
  std::string method;
  std::optional<std::string> origin;
  std::optional<std::string> key;
  std::string command;
  std::string body;
  Caller caller;
};

struct BridgeResponse {
  int status = 200;  // 200: `body` is the result as JSON; otherwise `body` is the error text
  std::string body;
  bool allow_origin = false;  // whether the page may read the answer
  friend bool operator==(const BridgeResponse&, const BridgeResponse&) = default;
};

// Decides every call (origin, key, permission) before anything runs, then hands the command to
// the pool as a task. `respond` may be called from any thread, exactly once.
class Bridge {
 public:
  Bridge(BridgeKey key, const CommandHandler& handler, WorkerPool& pool)
      : key_(std::move(key)), handler_(handler), pool_(pool) {}

  void handle(BridgeRequest request, std::function<void(BridgeResponse)> respond) const;

  const BridgeKey& key() const { return key_; }

 private:
  BridgeKey key_;
  const CommandHandler& handler_;
  WorkerPool& pool_;
};

}  // namespace dovro
