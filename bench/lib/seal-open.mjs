// A full seal and a full open through the window's own controls. The figure is taken in the page,
// from the form's submit event to the moment the status line shows success, so neither typing
// nor WebDriver round trips are part of it.
import { waitFor } from '../../tests/window/webdriver.mjs';

const LOCKED = 'Locked! Save the box file and remember your secret phrase.';
const OPENED = 'Decrypted successfully';
// Scores well above the strength gate; nothing here ever prints it.
const PHRASE = 'copper lantern drifts north quietly';
const MESSAGE = 'Benchmark message: the figures below are only as good as the machine is quiet.';

// Arms a one-shot timer in the page: submit of the form to the status showing `success`.
const ARM = `
  const [formId, statusId, success] = arguments;
  const status = document.getElementById(statusId);
  const timing = (window.__dovroBench = { submitAt: null, doneAt: null, failure: null });
  document.addEventListener('submit', (event) => {
    if (event.target.id === formId && timing.submitAt === null) timing.submitAt = performance.now();
  }, { capture: true });
  const observer = new MutationObserver(() => {
    const text = status.textContent;
    if (text === success) timing.doneAt = performance.now();
    else if (status.className.includes('err')) timing.failure = text;
    else return;
    observer.disconnect();
  });
  observer.observe(status, { childList: true, characterData: true, subtree: true });`;

const READ = `return window.__dovroBench`;

async function timedSubmit(view, formId, statusId, success, submitCss) {
  await view.execute(ARM, formId, statusId, success);
  await view.click(submitCss);
  // A read queued behind the derivation is answered as soon as the page is free again.
  const timing = await waitFor(
    async () => {
      const t = await view.execute(READ);
      return t.doneAt !== null || t.failure !== null ? t : null;
    },
    600000,
    `"${success}"`,
  );
  if (timing.failure !== null) throw new Error(`${formId}: ${timing.failure}`);
  return timing.doneAt - timing.submitAt;
}

export async function sealAndOpen(view, preset, { onSealStart, onSealEnd } = {}) {
  await view.click('#app-tab-lock');
  await view.type('#vault-encrypt-message', MESSAGE);
  await view.click(`#vault-lock-preset-${preset}`);
  await view.type('#vault-encrypt-password', PHRASE);
  onSealStart?.();
  const sealMs = await timedSubmit(
    view,
    'vault-encrypt-form',
    'vault-encrypt-status',
    LOCKED,
    '#vault-encrypt-submit',
  );
  onSealEnd?.();
  const fileText = await view.execute(
    `return document.getElementById('vault-encrypt-result-json').textContent`,
  );

  await view.click('#app-tab-open');
  await view.type('#vault-decrypt-input', fileText);
  await view.type('#vault-decrypt-password', PHRASE);
  const openMs = await timedSubmit(
    view,
    'vault-decrypt-form',
    'vault-decrypt-status',
    OPENED,
    '#vault-decrypt-submit',
  );
  await view.click('#app-tab-lock');
  return { sealMs, openMs };
}
