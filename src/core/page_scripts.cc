#include "core/page_scripts.h"

#include "core/bridge.h"

namespace dovro {

std::string bridge_page_script(const BridgeKey& key, std::string_view base_url) {
  // Everything the call path uses is captured before any page script can replace it.
  return std::string(R"JS((function () {
  'use strict';
  var key = ')JS") +
         key.hex() + R"JS(';
  var base = ')JS" +
         std::string(base_url) + R"JS(';
  var keyHeader = ')JS" +
         kKeyHeader + R"JS(';
  var fetch_ = window.fetch.bind(window);
  var stringify = JSON.stringify, parse = JSON.parse, P = Promise, S = String;
  var encode = encodeURIComponent;
  function reason(e) { return S(e && e.message !== undefined ? e.message : e); }
  function invoke(name, args) {
    return new P(function (resolve, reject) {
      var body;
      try { body = stringify(args === undefined ? {} : args); } catch (e) { reject(reason(e)); return; }
      var headers = { 'Content-Type': 'application/json' };
      headers[keyHeader] = key;
      fetch_(base + encode(S(name)), { method: 'POST', headers: headers, body: body })
        .then(function (r) {
          return r.text().then(function (t) {
            if (!r.ok) { reject(t); return; }
            try { resolve(parse(t)); } catch (e) { reject(reason(e)); }
          });
        })
        .catch(function (e) { reject(reason(e)); });
    });
  }
  Object.defineProperty(window, '__DOVRO__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false, enumerable: false, configurable: false
  });
})();
)JS";
}

std::string dialog_page_script() {
  // A refusal is expected here and must not surface as an unhandled rejection. confirm answers
  // false at once: a promise would be truthy and read as consent by `if (confirm(...))`.
  return R"JS((function () {
  'use strict';
  var bridge = window.__DOVRO__;
  function quietly(p) { p.then(undefined, function () {}); }
  window.alert = function (message) {
    quietly(bridge.invoke('dialog:message', { message: String(message) }));
  };
  window.confirm = function (message) {
    quietly(bridge.invoke('dialog:confirm', { message: String(message) }));
    return false;
  };
})();
)JS";
}

}  // namespace dovro
