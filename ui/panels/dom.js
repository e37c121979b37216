// Small helpers shared by the panel modules.

export function byId(id) {
  return document.getElementById(id);
}

/** Tells assistive technology whether a toggle button is on. */
export function markPressed(button, on) {
  if (!button) return;
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
}
