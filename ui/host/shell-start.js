// The app's shell puts this script into every page it shows, before the page's first script runs;
// it is not one of the page's served files. The shell fills in the four markers below (the
// bridge's per-process key, its address and the two header names) and nothing else, so what the
// page can call lives here, where eslint and the tests read it.
//
// It installs the frozen global `__DOVRO__`:
// - `invoke(name, args)` calls a native command: a promise of its result record, rejected with
//   the command's error text; `invokeDetailed` rejects with `{ message, kind }` instead, the kind
//   the native side names for the failure (null when none);
// - `receiveFile(file)` is how the shell hands the page a file given to the app outside the page
//   (dropped on the window, or named as `dovro FILE`): `{ name, state: 'loading' }` as soon as it
//   is read, then `{ name, text }`, `{ name, data }` (its bytes in Base64, when they are no vault
//   text) or `{ name, failure }` (a failure's kind);
// - `onFile(receive)` is where the page takes those files once it is ready for them; the ones
//   that came before wait for it, in order. Only the first receiver counts.
//
// Everything the call path uses is captured before any page script can replace it, and the key
// only ever sits in objects without a prototype: a setter or getter that a page script puts on
// Object.prototype (for the key's header name, or for a member fetch reads from its options such
// as referrerPolicy) is never consulted, so it never sees the key. The options and headers go to
// fetch as plain records; a Headers object would be iterated through Headers.prototype, which the
// page can replace.
(function () {
  'use strict';
  const key = '__DOVRO_BRIDGE_KEY__';
  const base = '__DOVRO_BRIDGE_BASE__';
  const keyHeader = '__DOVRO_KEY_HEADER__';
  const kindHeader = '__DOVRO_KIND_HEADER__';

  const fetchOwn = window.fetch;
  const apply = Reflect.apply;
  const create = Object.create;
  const freeze = Object.freeze;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const OwnPromise = Promise;
  const OwnString = String;
  const encode = encodeURIComponent;
  const then = Promise.prototype.then;
  const textOf = Response.prototype.text;
  const okOf = Object.getOwnPropertyDescriptor(Response.prototype, 'ok').get;
  const headersOf = Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get;
  const headerGet = Headers.prototype.get;
  const push = Array.prototype.push;
  const shift = Array.prototype.shift;
  const consoleError = console.error;

  function reason(e) {
    return OwnString(e && e.message !== undefined ? e.message : e);
  }

  function call(name, args, detailed) {
    return new OwnPromise(function (resolve, reject) {
      let body;
      try {
        body = stringify(args === undefined ? {} : args);
      } catch (e) {
        reject(reason(e));
        return;
      }
      const headers = create(null);
      headers['Content-Type'] = 'application/json';
      headers[keyHeader] = key;
      const init = create(null);
      init.method = 'POST';
      init.headers = headers;
      init.body = body;
      let sent;
      try {
        sent = apply(fetchOwn, window, [base + encode(OwnString(name)), init]);
      } catch (e) {
        reject(reason(e));
        return;
      }
      const failed = function (e) {
        reject(reason(e));
      };
      apply(then, sent, [
        function (response) {
          apply(then, apply(textOf, response, []), [
            function (text) {
              if (!apply(okOf, response, [])) {
                if (!detailed) {
                  reject(text);
                  return;
                }
                const failure = create(null);
                failure.message = text;
                failure.kind = apply(headerGet, apply(headersOf, response, []), [kindHeader]);
                reject(freeze(failure));
                return;
              }
              try {
                resolve(parse(text));
              } catch (e) {
                reject(reason(e));
              }
            },
            failed,
          ]);
        },
        failed,
      ]);
    });
  }

  const waiting = [];
  let receiver = null;

  function hand(file) {
    try {
      receiver(file);
    } catch (e) {
      apply(consoleError, console, ['DOVRO: a delivered file was not taken:', reason(e)]);
    }
  }

  Object.defineProperty(window, '__DOVRO__', {
    value: freeze({
      invoke(name, args) {
        return call(name, args, false);
      },
      invokeDetailed(name, args) {
        return call(name, args, true);
      },
      receiveFile(file) {
        if (receiver === null) apply(push, waiting, [file]);
        else hand(file);
      },
      onFile(receive) {
        if (receiver !== null || typeof receive !== 'function') return;
        receiver = receive;
        while (waiting.length > 0) hand(apply(shift, waiting, []));
      },
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });

  // The dialog facility's part: alert and confirm become facility calls, which the shell refuses.
  // A refusal is expected here and must not surface as an unhandled rejection. confirm answers
  // false at once: a promise would be truthy and read as consent by `if (confirm(...))`.
  const quietly = (promise) => promise.then(undefined, () => {});
  window.alert = function (message) {
    quietly(call('dialog:message', { message: OwnString(message) }, false));
  };
  window.confirm = function (message) {
    quietly(call('dialog:confirm', { message: OwnString(message) }, false));
    return false;
  };
})();
