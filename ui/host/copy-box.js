// A browser may keep its clipboard from a page opened from disk, or have none for it. Then the
// vault text is put into a box under the result buttons, focused and selected, so one key press
// copies it; the copy itself still fails, so the Lock panel says so instead of claiming a copy.

const BOX_ID = 'app-copy-box';
const HINT_ID = 'app-copy-hint';
const RESULT_ID = 'vault-encrypt-result';
const LOCK_FORM_ID = 'vault-encrypt-form';

export const COPY_REFUSED =
  'The browser does not let this page use the clipboard. The vault text is selected in the box below: press Ctrl+C (⌘C on a Mac) to copy it';
const HINT = 'Copy: press Ctrl+C (⌘C on a Mac). The whole vault text is selected.';
// A touch screen has no copy key: there, the selection's own menu copies.
const COPY_REFUSED_TOUCH =
  'The browser does not let this page use the clipboard. The vault text is selected in the box below: touch and hold it, then choose Copy';
const HINT_TOUCH =
  'Copy: touch and hold the selected text, then choose Copy. The whole vault text is selected.';
const onTouch = () => window.matchMedia?.('(pointer: coarse)').matches === true;

function removeBox() {
  document.getElementById(BOX_ID)?.remove();
  document.getElementById(HINT_ID)?.remove();
}

function showBox(text) {
  const result = document.getElementById(RESULT_ID);
  if (!result) return;
  removeBox();
  const hint = document.createElement('p');
  hint.id = HINT_ID;
  hint.className = 'app-pw-hint';
  hint.textContent = onTouch() ? HINT_TOUCH : HINT;
  const box = document.createElement('textarea');
  box.id = BOX_ID;
  box.readOnly = true;
  box.rows = 3;
  box.spellcheck = false;
  box.setAttribute('aria-label', 'Vault text to copy');
  box.setAttribute('aria-describedby', HINT_ID);
  box.value = text;
  const actions = result.querySelector('.app-result-actions');
  if (actions) actions.after(hint, box);
  else result.append(hint, box);
  box.focus();
  box.select();
}

/**
 * Makes the page clipboard's writeText fall back to the box when the browser's own write is
 * missing or refused. The returned promise still rejects in that case, with COPY_REFUSED.
 */
export function installCopyFallback() {
  const clipboard = navigator.clipboard;
  const own =
    clipboard && typeof clipboard.writeText === 'function' ? clipboard.writeText.bind(clipboard) : null;
  function writeText(value) {
    const text = String(value);
    const write = own ? new Promise((resolve) => resolve(own(text))) : Promise.reject(new Error('none'));
    return write.then(removeBox, () => {
      showBox(text);
      throw new Error(onTouch() ? COPY_REFUSED_TOUCH : COPY_REFUSED);
    });
  }
  if (clipboard) {
    Object.defineProperty(clipboard, 'writeText', { configurable: true, writable: true, value: writeText });
  } else {
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
  }
  // A new seal replaces the vault the box holds.
  document.addEventListener('submit', (event) => {
    if (event.target?.id === LOCK_FORM_ID) removeBox();
  });
}
