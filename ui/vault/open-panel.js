// Opening: how vault text reaches the box (drop, choose, paste), the deferred open and its result.
import { OPEN_STATUS_ID as STATUS_ID, reportFileLoaded, setStatus } from '../common/status.js';
import { member, parseVaultInput } from '../engine/index.js';
import { COULD_NOT_READ, readVaultFile, UNREADABLE_DROP_EVENT } from '../files/vault-file.js';
import { wireBusySubmit } from '../worker/busy-form.js';
import { runInWorker } from '../worker/client.js';
import { byId } from './dom.js';

const HOVER_CLASS = 'vault-dropzone-hover';
const META_SEPARATOR = '  |  ';
const ELAPSED_ID = 'vault-decrypt-elapsed';

export function describeVault(vault) {
  const mode = member(vault, 'mode') === 'share' ? 'shared with you' : 'your own note';
  return [
    `Mode: ${mode}`,
    `Created: ${member(vault, 'created_at')}`,
    `Schema: ${member(vault, 'schema')} v${member(vault, 'version')}`,
  ].join(META_SEPARATOR);
}

// A web view shows files dragged from a file manager as a list of addresses, which the shell
// turns into a file at the drop; a browser shows them as files.
function carriesFiles(event) {
  const types = event.dataTransfer ? Array.from(event.dataTransfer.types || []) : [];
  return types.includes('Files') || types.includes('text/uri-list');
}

// Taking a copy: the file stays where it was, whatever the other program offered.
function acceptCopy(event) {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
}

function showOpenPanel() {
  const tab = document.querySelector('[data-app-tab="open"]');
  if (tab && tab.getAttribute('aria-selected') !== 'true') tab.click();
}

export function wireDecryptForm() {
  const form = byId('vault-decrypt-form');
  if (!form) return;
  const dropzone = byId('vault-decrypt-dropzone');
  const fileInput = byId('vault-decrypt-file');
  const input = byId('vault-decrypt-input');
  const phraseField = byId('vault-decrypt-password');
  const submit = byId('vault-decrypt-submit');

  // The one way a dropped or chosen file reaches the box: too large, unreadable or not text, it
  // leaves the box as it was and says why.
  function loadFileIntoTextarea(file) {
    readVaultFile(file).then((read) => {
      if ('error' in read) {
        setStatus(STATUS_ID, read.error, 'err');
        return;
      }
      if (input) input.value = read.text;
      reportFileLoaded(file.name);
    });
  }

  if (dropzone) {
    const highlight = (event) => {
      acceptCopy(event);
      dropzone.classList.add(HOVER_CLASS);
    };
    const unhighlight = (event) => {
      event.preventDefault();
      dropzone.classList.remove(HOVER_CLASS);
    };
    dropzone.addEventListener('dragenter', highlight);
    dropzone.addEventListener('dragover', highlight);
    dropzone.addEventListener('dragleave', unhighlight);
    dropzone.addEventListener('drop', (event) => {
      unhighlight(event);
      const files = event.dataTransfer ? event.dataTransfer.files : null;
      if (files && files.length > 0) loadFileIntoTextarea(files[0]);
    });
  }

  // A file dropped anywhere else (the Lock panel, the header, the vault text box) is meant for
  // this panel too: it shows and loads the file as the drop zone does. Left to the web view, the
  // drop would navigate to the file or write its address into the text box. Dragged text is not
  // a file and still goes where it is dropped.
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
      if (!event.defaultPrevented && carriesFiles(event)) acceptCopy(event);
    });
  }
  document.addEventListener('drop', (event) => {
    if (event.defaultPrevented || !carriesFiles(event)) return;
    event.preventDefault();
    const files = event.dataTransfer ? event.dataTransfer.files : null;
    if (!files || files.length === 0) return;
    showOpenPanel();
    loadFileIntoTextarea(files[0]);
  });
  document.addEventListener(UNREADABLE_DROP_EVENT, () => {
    showOpenPanel();
    setStatus(STATUS_ID, COULD_NOT_READ, 'err');
  });

  if (fileInput) {
    fileInput.addEventListener('change', () => {
      if (fileInput.files && fileInput.files.length > 0) loadFileIntoTextarea(fileInput.files[0]);
      // Choosing the same file again must still fire a change.
      fileInput.value = '';
    });
  }

  // The "or choose a file" label stands in for the hidden file input, so it answers the keys a
  // button does. Its click is what the host's own picker listens for, so forward a click.
  const chooser = document.querySelector('label[for="vault-decrypt-file"]');
  if (chooser) {
    chooser.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      chooser.click();
    });
  }

  // Opens what the box holds with the typed phrase, in the crypto worker.
  async function open() {
    const text = input ? input.value : '';
    const password = phraseField ? phraseField.value : '';
    const vault = parseVaultInput(text);
    return { vault, message: await runInWorker('open', { vault, password }) };
  }

  function showOpened({ vault, message }) {
    if (phraseField) phraseField.value = '';
    const resultText = byId('vault-decrypt-result-text');
    if (resultText) resultText.textContent = message;
    const panel = byId('vault-decrypt-result');
    panel?.classList.remove('vault-hidden');
    const meta = byId('vault-decrypt-result-meta');
    if (meta) meta.textContent = describeVault(vault);
    setStatus(STATUS_ID, 'Decrypted successfully', 'ok');
    panel?.scrollIntoView?.({ block: 'nearest' });
  }

  wireBusySubmit(form, {
    submit,
    statusId: STATUS_ID,
    workingText: 'Decrypting...',
    elapsedId: ELAPSED_ID,
    held: () => ({ fields: [input, phraseField] }),
    work: open,
    show: showOpened,
  });
}
