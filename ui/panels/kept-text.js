// Vault text too long for the vault text box. A text box laid out with megabytes of text blocks the
// window for seconds (and again on focus and scroll), so such text is kept here instead, whole and
// unchanged, and the box shows a short read-only summary in its place ("NAME, 3.0 MiB, loaded").
// "Open it" reads the kept text. Any edit of the box (Delete, Backspace, typing, a cut, the Clear
// button, a paste or a load) drops it: the box never seems to hold one thing while another is
// opened. Whether the box is read-only follows from whether text is kept, and nothing else.
import { sizeInMiB, utf8Size } from '../files/vault-file.js';

const KEPT_CLASS = 'vault-input-kept';

/** Keys that edit the box's text. Ctrl or Alt with a key is a shortcut, not typing. */
function editsText(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return event.key === 'Delete' || event.key === 'Backspace' || event.key.length === 1;
}

/**
 * @param {{ input: HTMLTextAreaElement, hint: HTMLElement | null, clear: HTMLButtonElement | null,
 *   changed: () => void }} parts `changed` runs whenever what "Open it" would read changes
 */
export function wireKeptText({ input, hint, clear, changed }) {
  let kept = null;

  function show(on) {
    input.readOnly = on;
    input.classList.toggle(KEPT_CLASS, on);
    if (on && hint) input.setAttribute('aria-describedby', hint.id);
    else input.removeAttribute('aria-describedby');
    if (hint) hint.hidden = !on;
    if (clear) clear.hidden = !on;
  }

  /** Drops the kept text; the box is then empty and editable (`value` puts text in it). */
  function release(value = '') {
    if (kept === null) return false;
    kept = null;
    show(false);
    input.value = value;
    changed();
    return true;
  }

  // Whatever else changed the summary (a cut from the Edit menu, say) has dropped the kept text
  // with it: "Open it" must read what the box shows.
  input.addEventListener('input', () => {
    if (kept !== null && input.value !== kept.summary) {
      kept = null;
      show(false);
      changed();
    }
  });
  input.addEventListener('cut', (event) => {
    if (kept === null || clear?.disabled) return;
    event.preventDefault();
    release();
  });

  input.addEventListener('keydown', (event) => {
    // While an open holds the form, the box stays as it is.
    if (kept === null || clear?.disabled || !editsText(event)) return;
    const typed = event.key.length === 1 ? event.key : '';
    event.preventDefault();
    release(typed);
    input.setSelectionRange(typed.length, typed.length);
  });
  clear?.addEventListener('click', () => {
    if (!release()) return;
    input.focus();
  });

  return {
    /** What "Open it" reads: the kept text, or what the box holds. */
    text() {
      return kept === null ? input.value : kept.text;
    },
    isKept() {
      return kept !== null;
    },
    /** Keeps `text` aside under `name` and shows its summary in the box. */
    keep(text, name) {
      kept = { text, summary: `${name}, ${sizeInMiB(utf8Size(text))}, loaded` };
      input.value = kept.summary;
      show(true);
      changed();
    },
    release,
    /** Puts the box's state back as the kept text has it (after something else held the box). */
    refresh() {
      show(kept !== null);
    },
  };
}
