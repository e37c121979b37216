// The Lock result's block that shows a generated phrase after the seal that used it. A phrase the
// user typed is never shown here: they already know it, and the screen need not. Its button hides
// the phrase and shows it again, as the toggle beside the phrase field does, until the next seal
// replaces or drops it.
import { byId } from './dom.js';

const BLOCK_ID = 'vault-encrypt-result-phrase';
const TEXT_ID = 'vault-encrypt-result-phrase-text';
const TOGGLE_ID = 'vault-encrypt-result-phrase-hide';
const HIDDEN_TEXT = '(hidden)';

// The phrase the block stands for, shown or not; null while the block has none.
let phrase = null;

function showText(visible) {
  const text = byId(TEXT_ID);
  if (text) text.textContent = visible ? phrase : HIDDEN_TEXT;
  const toggle = byId(TOGGLE_ID);
  if (toggle) toggle.textContent = visible ? 'Hide phrase' : 'Show phrase';
}

/** Shows `shown` in the block, or hides the block when there is none to show. */
export function showPhraseBlock(shown) {
  if (!shown) {
    hidePhraseBlock();
    return;
  }
  phrase = shown;
  showText(true);
  byId(BLOCK_ID)?.classList.remove('vault-hidden');
}

/** Hides the block and drops the phrase from the page. */
export function hidePhraseBlock() {
  phrase = null;
  byId(BLOCK_ID)?.classList.add('vault-hidden');
  const text = byId(TEXT_ID);
  if (text) text.textContent = '';
  const toggle = byId(TOGGLE_ID);
  if (toggle) toggle.textContent = 'Hide phrase';
}

export function wirePhraseBlock() {
  byId(TOGGLE_ID)?.addEventListener('click', () => {
    if (phrase === null) return;
    showText(byId(TEXT_ID)?.textContent !== phrase);
  });
}
