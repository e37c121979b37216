// The one writer of every status text on the page: the two form status lines and the load badge.

const LINE_CLASSES = {
  info: 'app-status app-status-info',
  ok: 'app-status app-status-ok',
  err: 'app-status app-status-err',
};

const BADGE_CLASSES = {
  info: 'app-load-badge',
  ok: 'app-load-badge ready',
  err: 'app-load-badge err',
};

export const LOAD_BADGE_ID = 'vault-load-status';
export const OPEN_STATUS_ID = 'vault-decrypt-status';

export function setStatus(id, message, kind) {
  const el = document.getElementById(id);
  if (!el) return;
  // Messages can quote user input (a file name), so they are only ever text.
  el.textContent = message;
  const classes = id === LOAD_BADGE_ID ? BADGE_CLASSES : LINE_CLASSES;
  el.className = classes[kind] ?? classes.info;
}

/** What the Open panel says once a file's text is in the vault text box, however it came. */
export function reportFileLoaded(fileName) {
  setStatus(OPEN_STATUS_ID, `Loaded ${fileName}. Now type the password.`, 'info');
}
