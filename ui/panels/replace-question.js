// Asks before a new seal replaces a vault that was neither saved nor copied: the earlier
// message was cleared by its own seal, so that vault is the only copy of it. Asked in the page,
// under "Lock it", with "Keep it" (which leads to the result's save button) as the safe answer.
import { byId } from './dom.js';

const QUESTION_ID = 'vault-encrypt-replace';

function hide() {
  byId(QUESTION_ID)?.classList.add('vault-hidden');
}

/**
 * `unkept()` says whether the result panel holds a vault that exists nowhere else. Returns
 * `{ hide }`, for when that vault is kept while the question is shown.
 */
export function wireReplaceQuestion(form, unkept) {
  const question = byId(QUESTION_ID);
  const replace = byId('vault-encrypt-replace-yes');
  const keep = byId('vault-encrypt-replace-no');
  if (!question || !replace || !keep) return { hide };
  let confirmed = false;

  form.addEventListener('submit', (event) => {
    if (confirmed) {
      confirmed = false;
      hide();
      return;
    }
    if (!unkept()) {
      hide();
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    question.classList.remove('vault-hidden');
    question.scrollIntoView?.({ block: 'nearest' });
    keep.focus();
  });
  replace.addEventListener('click', () => {
    confirmed = true;
    form.requestSubmit(byId('vault-encrypt-submit') ?? undefined);
  });
  keep.addEventListener('click', () => {
    hide();
    const save = byId('vault-download-btn');
    save?.scrollIntoView?.({ block: 'nearest' });
    save?.focus();
  });
  // Kept meanwhile (copied, or a save that was still open): nothing is left to lose.
  return { hide };
}
