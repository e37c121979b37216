#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace dovro::gtk {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers a request of one of the app's own schemes. WebKit ignores a response's own content
// type once headers are set, so Content-Type travels in `headers` like every other header.
void FinishSchemeRequest(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                         std::string body);

}  // namespace dovro::gtk
