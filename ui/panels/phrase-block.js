// The Lock result's block that shows a generated phrase once, after the seal that used it. A
// phrase the user typed is never shown here: they already know it, and the screen need not.
import { byId } from './dom.js';

const BLOCK_ID = 'vault-encrypt-result-phrase';
const TEXT_ID = 'vault-encrypt-result-phrase-text';

/** Shows `phrase` in the block, or hides the block when there is none to show. */
export function showPhraseBlock(phrase) {
  if (!phrase) {
    hidePhraseBlock();
    return;
  }
  const text = byId(TEXT_ID);
  if (text) text.textContent = phrase;
  byId(BLOCK_ID)?.classList.remove('vault-hidden');
}

/** Hides the block and drops the phrase from the page. */
export function hidePhraseBlock() {
  byId(BLOCK_ID)?.classList.add('vault-hidden');
  const text = byId(TEXT_ID);
  if (text) text.textContent = '';
}

export function wirePhraseBlock() {
  byId('vault-encrypt-result-phrase-hide')?.addEventListener('click', () => {
    const focused = byId(BLOCK_ID)?.contains(document.activeElement);
    hidePhraseBlock();
    // The hidden button took the focus with it; keep keyboard users in the result panel.
    if (focused) byId('vault-download-btn')?.focus();
  });
}
