#include "core/bridge.h"

#include <memory>
#include <utility>

namespace dovro {

void Bridge::handle(BridgeRequest request, std::function<void(BridgeResponse)> respond) const {
  // The scheme handler runs even for pages that the browser will not let read the answer, so
  // the origin is checked here rather than left to CORS.
  if (request.origin != page_origin_) return respond({403, "Command bridge call refused", false});
  if (request.method != "POST" || !request.key || !key_.matches(*request.key)) {
    return respond({403, "Command bridge call refused", true});
  }
  const bool answers = CommandHandler::answers(request.command);
  if (Status permitted = Authorize(request.command, request.caller, answers); !permitted) {
    return respond({400, permitted.error().message, true});
  }
  if (!answers) {
    // Nothing but the handler's own names can run; a grant alone adds no implementation.
    return respond({400, "Command " + request.command + " not found", true});
  }
  pool_.spawn([this, request = std::move(request), respond = std::move(respond)]() {
    handler_.call(request.command, request.body, [respond](Outcome outcome) {
      respond({outcome.ok ? 200 : 400, std::move(outcome.body), true});
    });
  });
}

}  // namespace dovro
