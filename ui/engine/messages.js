// The format's messages, word for word. They live in messages.json, which the native library's
// build writes into a C++ header too, so the two cannot word a failure differently.
import MESSAGES from './messages.json' with { type: 'json' };

export { MESSAGES };

/** The message `key` with each {name} in it replaced, left to right, by the next of `values`. */
export function messageOf(key, ...values) {
  let rest = MESSAGES[key];
  if (typeof rest !== 'string' || key === 'about') throw new Error(`no message ${key}`);
  let out = '';
  for (const value of values) {
    const open = rest.indexOf('{');
    const close = open < 0 ? -1 : rest.indexOf('}', open);
    if (close < 0) break;
    out += rest.slice(0, open) + String(value);
    rest = rest.slice(close + 1);
  }
  return out + rest;
}
