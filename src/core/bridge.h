#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/bridge_key.h"
#include "core/vault_format.h"
#include "core/command_handler.h"
#include "core/permissions.h"
#include "core/result.h"
#include "core/worker_pool.h"

namespace dovro {

// The header every call carries its key in. The scheme and origins come from the page policy.
inline constexpr const char* kKeyHeader = "Dovro-Key";
// The header a failed call's answer names its kind in (see KindName), beside the unchanged text,
// so the page acts on the kind rather than on the wording.
inline constexpr const char* kErrorKindHeader = "Dovro-Error-Kind";

// The largest request body taken: the format's input limit, which the save of the largest valid
// vault's largest form (a recovery sheet) fits even with its JSON escapes. Anything larger is
// refused before it is parsed. The transport reads at most one byte more.
inline constexpr std::size_t kMaxBodyBytes = vault::kMaxInputBytes;
inline constexpr const char* kBodyTooLarge =
    "Command bridge call refused: the request is larger than the " DOVRO_MAX_INPUT_SIZE " limit";

// One call as it arrived over the transport.
struct BridgeRequest {
  std::string method;
  std::optional<std::string> origin;
  std::optional<std::string> key;
  std::string command;
  std::string body;
};

struct BridgeResponse {
  int status = 200;  // 200: `body` is the result as JSON; otherwise `body` is the error text
  std::string body;
  bool allow_origin = false;  // whether the page may read the answer
  ErrorKind kind = ErrorKind::kOther;  // of a failed command, sent beside the text
  friend bool operator==(const BridgeResponse&, const BridgeResponse&) = default;
};

// Decides every call (origin, key, size, permission) before anything runs, then hands the
// command to the pool as a task. `respond` may be called from any thread, exactly once, also
// when the command throws or its answer is lost. Only calls from `page_origin` (the asset
// scheme's origin) are taken.
class Bridge {
 public:
  Bridge(BridgeKey key, std::string page_origin, const CommandHandler& handler, WorkerPool& pool)
      : key_(std::move(key)),
        page_origin_(std::move(page_origin)),
        handler_(handler),
        pool_(pool) {}

  void Handle(BridgeRequest request, std::function<void(BridgeResponse)> respond) const;

  const BridgeKey& Key() const { return key_; }
  const std::string& PageOrigin() const { return page_origin_; }

 private:
  BridgeKey key_;
  std::string page_origin_;
  const CommandHandler& handler_;
  WorkerPool& pool_;
};

}  // namespace dovro
