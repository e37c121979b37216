#include "core/bridge.h"

#include "core/wipe.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace dovro {
namespace {

// Answers a call exactly once. Should the command end without answering (it threw, or a task
// holding its reply was dropped), the last copy going away answers with a failure, so the
// page's promise never hangs.
class Answer {
 public:
  explicit Answer(std::function<void(BridgeResponse)> respond) : respond_(std::move(respond)) {}
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer() { Send({500, "command failed: it ended without an answer", true}); }

  void Send(BridgeResponse response) {
    if (!sent_.exchange(true)) respond_(std::move(response));
  }

 private:
  std::function<void(BridgeResponse)> respond_;
  std::atomic<bool> sent_{false};
};

}  // namespace

void Bridge::Handle(BridgeRequest request, std::function<void(BridgeResponse)> respond) const {
  // The scheme handler runs even for pages that the browser will not let read the answer, so
  // the origin is checked here rather than left to CORS.
  if (request.origin != page_origin_) return respond({403, "Command bridge call refused", false});
  if (request.method != "POST" || !request.key || !key_.Matches(*request.key)) {
    return respond({403, "Command bridge call refused", true});
  }
  if (request.body.size() > kMaxBodyBytes) return respond({413, kBodyTooLarge, true});
  const bool answers = CommandHandler::Answers(request.command);
  if (Status permitted = Authorize(request.command, answers); !permitted) {
    return respond({400, permitted.error().message, true});
  }
  if (!answers) {
    // Nothing but the handler's own names can run; a grant alone adds no implementation.
    return respond({400, "Command " + request.command + " not found", true});
  }
  auto answer = std::make_shared<Answer>(std::move(respond));
  pool_.Spawn([this, request = std::move(request), answer]() mutable {
    try {
      handler_.Call(request.command, request.body, [answer](Outcome outcome) {
        answer->Send({outcome.ok ? 200 : 400, std::move(outcome.body), true, outcome.kind});
      });
    } catch (const std::exception& e) {
      answer->Send({500, std::string("command failed: ") + e.what(), true});
    }
    // The body may carry a copied message; the handler has read all it needs of it.
    WipeString(request.body);
  });
}

}  // namespace dovro
