// Runs `fn` with the clock stopped at `iso`: sealing reads the time with `new Date()`, and a frozen
// vector needs the same `created_at` every time it is made or checked.
export function atFixedTime(iso, fn) {
  const RealDate = globalThis.Date;
  const fixed = RealDate.parse(iso);
  class FixedDate extends RealDate {
    constructor(...args) {
      super(...(args.length === 0 ? [fixed] : args));
    }
    static now() {
      return fixed;
    }
  }
  globalThis.Date = FixedDate;
  try {
    return fn();
  } finally {
    globalThis.Date = RealDate;
  }
}
