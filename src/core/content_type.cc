#include "core/content_type.h"

namespace dovro {

std::string_view ContentTypeFor(std::string_view name) {
  // The web view refuses scripts and ignores stylesheets whose type is wrong (nosniff), so the
  // page's own three kinds must be exact.
  if (name.ends_with(".html")) return "text/html";
  if (name.ends_with(".js")) return "text/javascript";
  if (name.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

}  // namespace dovro
