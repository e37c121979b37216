/*
 * Answers a custom-scheme request from memory: the body moves to the heap and is wrapped, without
 * copying its bytes, in a stream and a WebKit response.
 */
#include "gtk/scheme_response.h"

#include <libsoup/soup.h>

#include <memory>

#include "gtk/lent_data.h"

namespace dovro::gtk {

void FinishSchemeRequest(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                         std::string body) {
  // The bytes borrow the string's buffer and own the string.
  auto owned = std::make_unique<std::string>(std::move(body));
  // Pointer and size are read before Lend empties `owned`, as the order in which call arguments
  // are evaluated is not fixed. The string is on the heap already, so its buffer stays put even
  // for a short body stored inside the object.
  const char* data = owned->data();
  const std::size_t size = owned->size();
  g_autoptr(GBytes) bytes =
      g_bytes_new_with_free_func(data, size, &DestroyLent<std::string>, Lend(std::move(owned)));
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace dovro::gtk
