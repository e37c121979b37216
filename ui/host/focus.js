// Puts the caret into the message box once the forms are usable, so typing can start at once.
// Bounded: a page that becomes ready late is left alone rather than having its focus stolen, and
// so is a person who has already put the focus somewhere (a tab, a field) while it started up.

const POLL_MS = 100;
const MAX_FIRINGS = 41;

export function wireFocus() {
  const message = document.getElementById('vault-encrypt-message');
  const openSubmit = document.getElementById('vault-decrypt-submit');
  if (!message || !openSubmit) return;

  let firings = 0;
  let moved = false;
  const timer = setInterval(() => {
    firings += 1;
    if (chosenElsewhere()) {
      clearInterval(timer);
      return;
    }
    // The Open submit is enabled only by readiness, which makes it the readiness signal here.
    if (!moved && !openSubmit.disabled) {
      message.focus();
      moved = true;
    }
    if (moved || firings >= MAX_FIRINGS) clearInterval(timer);
  }, POLL_MS);
}

function chosenElsewhere() {
  const active = document.activeElement;
  return active !== null && active !== document.body && active !== document.documentElement;
}
