// Show/Hide toggles beside both phrase fields.
import { byId } from './dom.js';

const TARGET_ATTR = 'data-vault-reveal-target';

export function revealToggleFor(fieldId) {
  for (const toggle of document.querySelectorAll(`[${TARGET_ATTR}]`)) {
    if (toggle.getAttribute(TARGET_ATTR) === fieldId) return toggle;
  }
  return null;
}

/** Shows a phrase field in plain text and makes its toggle offer to hide it again. */
export function revealField(field) {
  field.type = 'text';
  const toggle = revealToggleFor(field.id);
  if (toggle) toggle.textContent = 'Hide';
}

export function wirePasswordRevealToggles() {
  for (const toggle of document.querySelectorAll(`[${TARGET_ATTR}]`)) {
    toggle.addEventListener('click', () => {
      const field = byId(toggle.getAttribute(TARGET_ATTR));
      if (!field) return;
      if (field.type === 'password') {
        field.type = 'text';
        toggle.textContent = 'Hide';
      } else {
        field.type = 'password';
        toggle.textContent = 'Show';
      }
    });
  }
}
