#include "core/page_scripts.h"

#include "core/bridge.h"

namespace dovro {

std::string BridgePageScript(const BridgeKey& key, std::string_view base_url) {
  // Everything the call path uses is captured before any page script can replace it, and the
  // key only ever sits in objects without a prototype: a setter or getter that a page script
  // puts on Object.prototype (say for the key's header name, or for a member fetch reads from
  // its options such as referrerPolicy) is never consulted, so it never sees the key. The
  // options and headers go to fetch as plain records; a Headers object would be iterated
  // through Headers.prototype, which the page can replace.
  return std::string(R"JS((function () {
  'use strict';
  var key = ')JS") +
         key.Hex() + R"JS(';
  var base = ')JS" +
         std::string(base_url) + R"JS(';
  var keyHeader = ')JS" +
         kKeyHeader + R"JS(';
  var fetch_ = window.fetch, apply = Reflect.apply, create = Object.create;
  var stringify = JSON.stringify, parse = JSON.parse, P = Promise, S = String;
  var then_ = Promise.prototype.then, text_ = Response.prototype.text;
  var okOf = Object.getOwnPropertyDescriptor(Response.prototype, 'ok').get;
  var headersOf = Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get;
  var headerGet = Headers.prototype.get, freeze = Object.freeze;
  var kindHeader = ')JS" +
         kErrorKindHeader + R"JS(';
  var encode = encodeURIComponent;
  function reason(e) { return S(e && e.message !== undefined ? e.message : e); }
  // `detailed`: a failed command rejects with { message, kind } (kind null when the native side
  // names none) instead of the message alone.
  function call(name, args, detailed) {
    return new P(function (resolve, reject) {
      var body;
      try { body = stringify(args === undefined ? {} : args); } catch (e) { reject(reason(e)); return; }
      var headers = create(null);
      headers['Content-Type'] = 'application/json';
      headers[keyHeader] = key;
      var init = create(null);
      init.method = 'POST';
      init.headers = headers;
      init.body = body;
      var sent;
      try { sent = apply(fetch_, window, [base + encode(S(name)), init]); } catch (e) { reject(reason(e)); return; }
      apply(then_, sent, [function (r) {
        apply(then_, apply(text_, r, []), [function (t) {
          if (!apply(okOf, r, [])) {
            if (!detailed) { reject(t); return; }
            var failure = create(null);
            failure.message = t;
            failure.kind = apply(headerGet, apply(headersOf, r, []), [kindHeader]);
            reject(freeze(failure));
            return;
          }
          try { resolve(parse(t)); } catch (e) { reject(reason(e)); }
        }, function (e) { reject(reason(e)); }]);
      }, function (e) { reject(reason(e)); }]);
    });
  }
  function invoke(name, args) { return call(name, args, false); }
  function invokeDetailed(name, args) { return call(name, args, true); }
  Object.defineProperty(window, '__DOVRO__', {
    value: Object.freeze({ invoke: invoke, invokeDetailed: invokeDetailed }),
    writable: false, enumerable: false, configurable: false
  });
})();
)JS";
}

std::string DialogPageScript() {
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
