// What the page cannot work without. Any web view the app ships with has both; the single file
// can land in any browser, where a missing one would otherwise show only as a failed seal.

/** The name of the first missing facility, as a user would say it, or null when none is missing. */
export function missingCapability() {
  if (typeof WebAssembly !== 'object' || WebAssembly === null) return 'WebAssembly';
  if (typeof Worker !== 'function') return 'Web Workers';
  return null;
}

export function missingCapabilityMessage(name) {
  return `This browser cannot run DOVRO: it has no ${name}. Encryption disabled.`;
}
