// Show/Hide toggles beside both phrase fields.
import { byId } from './dom.js';

const TARGET_ATTR = 'data-vault-reveal-target';

export function revealToggleFor(fieldId) {
  for (const toggle of document.querySelectorAll(`[${TARGET_ATTR}]`)) {
    if (toggle.getAttribute(TARGET_ATTR) === fieldId) return toggle;
  }
  return null;
}

function show(field, toggle, visible) {
  field.type = visible ? 'text' : 'password';
  if (toggle) toggle.textContent = visible ? 'Hide' : 'Show';
}

/** Shows a phrase field in plain text and makes its toggle offer to hide it again. */
export function revealField(field) {
  show(field, revealToggleFor(field.id), true);
}

/** Masks a phrase field and makes its toggle offer to show it again. */
export function maskField(field) {
  show(field, revealToggleFor(field.id), false);
}

export function wirePasswordRevealToggles() {
  for (const toggle of document.querySelectorAll(`[${TARGET_ATTR}]`)) {
    toggle.addEventListener('click', () => {
      const field = byId(toggle.getAttribute(TARGET_ATTR));
      if (field) show(field, toggle, field.type === 'password');
    });
  }
}
