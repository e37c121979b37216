// Opening: how vault text reaches the box (drop, choose, paste, or a file the host hands over),
// the deferred open and its result.
import { pageHost } from '../host/host.js';
import { OPEN_STATUS_ID as STATUS_ID, reportFileLoaded, setStatus } from '../common/status.js';
import { member, parseVaultInput } from '../engine/index.js';
import {
  COULD_NOT_READ,
  KEEP_ASIDE_BYTES,
  fileFailureMessage,
  looksBinary,
  notTextMessage,
  pickFailureMessage,
  readVaultFile,
  shownName,
  textOver,
  textTooLarge,
  tooLargeTextMessage,
} from '../files/vault-file.js';
import { isPicture, readPictureCode } from '../files/picture.js';
import { isPdf, readPdf } from '../files/pdf.js';
import { wireTypingHelp } from '../files/typing-help.js';
import { wireBusySubmit } from './busy-form.js';
import { runInWorker } from '../worker/client.js';
import { messageExpiry } from './message-expiry.js';
import { copyAndReport } from './result-status.js';
import { byId } from './dom.js';
import { wireKeptText } from './kept-text.js';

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

// The shell hands over a file's bytes in Base64 when they are no vault text.
function fileOfBytes(base64, name) {
  return new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name);
}

function showOpenPanel() {
  const tab = document.querySelector('[data-app-tab="open"]');
  if (tab && tab.getAttribute('aria-selected') !== 'true') tab.click();
}

// The message on show in the result panel, for "Copy message", and the vault text it came from;
// both null while none is shown.
let shownMessage = null;
let shownFrom = null;

const copiedSecret = (seconds) => `Copied; the clipboard is cleared in ${seconds} s`;

// Takes the shown message off the page for good: hidden, its text gone from the document.
function dropResult() {
  expiry.stop();
  shownMessage = null;
  shownFrom = null;
  byId('vault-decrypt-result')?.classList.add('vault-hidden');
  for (const id of ['vault-decrypt-result-text', 'vault-decrypt-result-meta']) {
    const element = byId(id);
    if (element) element.textContent = '';
  }
}

const expiry = messageExpiry((why) => {
  const focused = byId('vault-decrypt-result')?.contains(document.activeElement);
  dropResult();
  setStatus(STATUS_ID, why, 'info');
  // The focus was on what just went; the phrase field is where reading it again starts.
  if (focused) byId('vault-decrypt-password')?.focus();
});

/**
 * Takes the last opened message off the page: it belongs to the text the box held then, and must
 * never read as the content of whatever the box holds now. A success status of it goes as well.
 */
function clearResult(boxText) {
  if (shownMessage === null || boxText === shownFrom) return;
  dropResult();
  if (byId(STATUS_ID)?.classList.contains('app-status-ok')) setStatus(STATUS_ID, '', 'info');
}

function copyMessage() {
  if (shownMessage === null) return;
  let copied = null;
  // A secret copy: the shell keeps it out of clipboard history and clears it again.
  const write = () =>
    pageHost()
      .copySecret(shownMessage)
      .then((result) => {
        copied = result;
      });
  copyAndReport(STATUS_ID, write, () =>
    copied?.clearsInSeconds ? copiedSecret(copied.clearsInSeconds) : 'Copied message to clipboard',
  );
}

export function wireDecryptForm() {
  const form = byId('vault-decrypt-form');
  if (!form) return;
  const dropzone = byId('vault-decrypt-dropzone');
  const fileInput = byId('vault-decrypt-file');
  const input = byId('vault-decrypt-input');
  const phraseField = byId('vault-decrypt-password');
  const submit = byId('vault-decrypt-submit');
  const clearButton = byId('vault-decrypt-clear');

  // Every change of what "Open it" would read is announced as an edit is, so everything that
  // watches the box sees every way text comes in.
  const announce = () => input?.dispatchEvent(new Event('input', { bubbles: true }));
  const keptText = input
    ? wireKeptText({ input, hint: byId('vault-decrypt-kept-hint'), clear: clearButton, changed: announce })
    : null;
  const vaultText = () => (keptText ? keptText.text() : '');

  // Puts a file's (or a paste's) whole text in place of what the box held: in the box, or kept
  // aside when it is too long to show.
  function loadText(text, name) {
    if (!keptText) return;
    if (textOver(text, KEEP_ASIDE_BYTES)) {
      keptText.keep(text, name);
    } else if (!keptText.release(text)) {
      input.value = text;
      announce();
    }
    // The status now asks for the phrase: the caret goes where it is typed.
    phraseField?.focus();
  }

  // Set once the submit is wired below: a file's text waits for a running open to end, so that
  // open's result never shows under the new file's name and its hold never undoes the new box.
  let busy = { idle: () => Promise.resolve(), working: () => false };

  // Where every file's text comes in, however it came: binary text is refused, anything else
  // replaces what the box holds once no open runs. Resolves with whether it went in.
  // `unnamed` is what a refusal calls a file that came without a name.
  function takeFileText(text, name, unnamed = 'The file') {
    const shown = shownName(name);
    if (looksBinary(text)) {
      setStatus(STATUS_ID, notTextMessage(name ? shown : unnamed), 'err');
      return Promise.resolve(false);
    }
    return busy.idle().then(() => {
      loadText(text, shown);
      reportFileLoaded(shown);
      return true;
    });
  }

  // The one way a dropped or chosen file reaches the box: too large, unreadable or not text, it
  // leaves the box as it was and says why.
  function loadFileIntoTextarea(file) {
    const pdf = isPdf(file);
    const picture = pdf || isPicture(file);
    if (picture) setStatus(STATUS_ID, `Looking for a QR code in ${file.name}...`, 'info');
    let read;
    if (pdf) read = readPdf(file);
    else read = picture ? readPictureCode(file) : readVaultFile(file);
    read.then((read) => {
      if ('error' in read) {
        setStatus(STATUS_ID, read.error, 'err');
        return;
      }
      // A code's or a PDF's text is held to the limit of any other input.
      if (textTooLarge(read.text)) {
        const what = read.from === 'text' ? 'The text of the PDF' : 'The text of the QR code';
        setStatus(STATUS_ID, tooLargeTextMessage(what), 'err');
        return;
      }
      takeFileText(read.text, file.name);
    });
  }

  // A file the user gave the app outside the page (dropped on the window, `dovro FILE`): the
  // shell says it is loading, then hands over its text or why there is none. Either way the
  // focus goes to the phrase field, where the user's next step is (or the status beside it says
  // why there is none).
  const host = pageHost();
  host.deliverFile((file) => {
    const name = shownName(file.name);
    showOpenPanel();
    if (file.state === 'loading') {
      // A running open keeps its status line; the file's own status follows once it ends.
      if (!busy.working()) setStatus(STATUS_ID, `Loading ${name}…`, 'info');
      return;
    }
    if (typeof file.data === 'string') {
      // Bytes that are no vault text: read as a file dropped on the page is (a picture, or why not).
      loadFileIntoTextarea(fileOfBytes(file.data, name));
      phraseField?.focus();
      return;
    }
    if (typeof file.text !== 'string') {
      setStatus(STATUS_ID, fileFailureMessage(file.failure, name) ?? COULD_NOT_READ, 'err');
      phraseField?.focus();
      return;
    }
    takeFileText(file.text, name).then(() => phraseField?.focus());
  });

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

  input?.addEventListener('input', () => clearResult(vaultText()));
  byId('vault-decrypt-copy-btn')?.addEventListener('click', copyMessage);

  if (fileInput) {
    fileInput.addEventListener('change', () => {
      if (fileInput.files && fileInput.files.length > 0) loadFileIntoTextarea(fileInput.files[0]);
      // Choosing the same file again must still fire a change.
      fileInput.value = '';
    });
  }

  // Text pasted or dropped into the box is held to the same limit as a file, before the box (and
  // the page's memory) takes it in: the box then keeps what it had and the status says why. Text
  // too long to show is kept aside as a loaded file is, and so is any text pasted over kept text,
  // which it replaces whole.
  if (input) {
    const takeText = (event, transfer, what, name) => {
      const incoming = transfer ? transfer.getData('text/plain') : '';
      if (incoming.length === 0) return;
      let whole = incoming;
      if (!keptText.isKept()) {
        const { value, selectionStart, selectionEnd } = input;
        whole = value.slice(0, selectionStart) + incoming + value.slice(selectionEnd);
      }
      if (textTooLarge(whole)) {
        event.preventDefault();
        setStatus(STATUS_ID, tooLargeTextMessage(what), 'err');
        return;
      }
      if (!keptText.isKept() && !textOver(whole, KEEP_ASIDE_BYTES)) return;
      event.preventDefault();
      loadText(whole, name);
      if (keptText.isKept()) reportFileLoaded(`the ${name.toLowerCase()}`);
    };
    input.addEventListener('paste', (event) => {
      // A picture pasted (a screenshot, a copied photo) or a copied PDF is read for its QR code.
      const pasted = Array.from(event.clipboardData?.files ?? []).find((f) => isPicture(f) || isPdf(f));
      if (pasted && !event.clipboardData.getData('text/plain')) {
        event.preventDefault();
        loadFileIntoTextarea(pasted);
        return;
      }
      takeText(event, event.clipboardData, 'The pasted text', 'Pasted text');
    });
    input.addEventListener('drop', (event) => {
      if (!carriesFiles(event)) takeText(event, event.dataTransfer, 'The dropped text', 'Dropped text');
    });
  }

  // The "or choose a file" label stands in for the hidden file input, so it answers the keys a
  // button does, by a click.
  const chooser = document.querySelector('label[for="vault-decrypt-file"]');
  if (chooser) {
    chooser.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      chooser.click();
    });
  }
  // A host with an open dialog of its own (the shell) picks there instead of the web view's
  // chooser, which the hidden file input would open.
  if (chooser && host.picksFiles) {
    chooser.addEventListener(
      'click',
      (event) => {
        event.preventDefault();
        event.stopPropagation();
        host.pickFile().then(
          (picked) => {
            if (!picked) return;
            if (typeof picked.data === 'string') {
              loadFileIntoTextarea(fileOfBytes(picked.data, shownName(picked.filename)));
            } else {
              takeFileText(picked.text, picked.filename, 'The chosen file');
            }
          },
          (err) => {
            console.error('DOVRO: pickFile failed:', err?.message ?? err);
            const message = pickFailureMessage(err);
            if (message) setStatus(STATUS_ID, message, 'err');
          },
        );
      },
      true,
    );
  }

  const phraseFailed = wireTypingHelp({
    status: byId(STATUS_ID),
    input,
    text: vaultText,
    replace: (text) => loadText(text, 'Repaired text'),
  });

  // Opens what the box holds with the typed phrase, in the crypto worker.
  async function open() {
    phraseFailed(null);
    const text = vaultText();
    if (textTooLarge(text)) throw new Error(tooLargeTextMessage('The vault text'));
    const password = phraseField ? phraseField.value : '';
    const vault = parseVaultInput(text);
    try {
      return { text, vault, message: await runInWorker('open', { vault, password }) };
    } catch (failure) {
      phraseFailed(failure?.message ?? String(failure));
      throw failure;
    }
  }

  // What the vault in the box will ask of the derivation, once a phrase is being typed; read
  // again only when the box changed.
  let readText = null;
  let readMemlimit = null;
  function memoryNeeded() {
    if (!phraseField || phraseField.value === '') return null;
    const text = vaultText();
    if (text !== readText) {
      readText = text;
      try {
        readMemlimit = member(member(parseVaultInput(text), 'kdf'), 'memlimit') ?? null;
      } catch {
        readMemlimit = null;
      }
    }
    return readMemlimit;
  }

  function showOpened({ text, vault, message }) {
    if (phraseField) phraseField.value = '';
    const resultText = byId('vault-decrypt-result-text');
    if (resultText) resultText.textContent = message;
    shownMessage = message;
    shownFrom = text;
    const panel = byId('vault-decrypt-result');
    panel?.classList.remove('vault-hidden');
    const meta = byId('vault-decrypt-result-meta');
    if (meta) meta.textContent = describeVault(vault);
    setStatus(STATUS_ID, 'Decrypted successfully', 'ok');
    expiry.watch();
    panel?.scrollIntoView?.({ block: 'nearest' });
  }

  busy = wireBusySubmit(form, {
    submit,
    statusId: STATUS_ID,
    workingText: 'Decrypting...',
    elapsedId: ELAPSED_ID,
    held: () => ({ fields: [input, phraseField], buttons: [clearButton] }),
    work: open,
    show: showOpened,
    memoryNeeded,
    settle: () => {
      if (submit) submit.disabled = false;
      // The box's state is the kept text's, whatever the hold put back.
      keptText?.refresh();
    },
  });
}
