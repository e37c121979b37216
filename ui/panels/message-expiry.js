// An opened message does not stay on screen unattended: after five minutes without input in the
// window, or as soon as the page is hidden (the window minimised, or the screen locked where the
// platform tells the page), it is taken off the page. Tests shorten the wait through the page hook
// `__DOVRO_TEST__.hideMessageAfterMs`; nothing else sets it.

export const HIDE_AFTER_MS = 5 * 60 * 1000;

export const HIDDEN_IDLE =
  'The message was hidden after 5 minutes without use. To read it again, type the phrase and press "Open it".';
export const HIDDEN_AWAY =
  'The message was hidden when the window was minimised or the screen locked. To read it again, type the phrase and press "Open it".';

const INPUT_EVENTS = ['keydown', 'pointerdown', 'pointermove', 'wheel', 'touchstart', 'input'];

function hideAfterMs() {
  const wanted = globalThis.__DOVRO_TEST__?.hideMessageAfterMs;
  return Number.isFinite(wanted) && wanted > 0 ? wanted : HIDE_AFTER_MS;
}

/**
 * Calls `hide(text)` with the reason's status text once the message should go. `watch()` starts
 * watching (when a message is shown), `stop()` ends it (when the message went another way).
 */
export function messageExpiry(hide) {
  let timer = null;
  let watching = false;

  const expire = (text) => {
    if (!watching) return;
    stop();
    hide(text);
  };
  const rearm = () => {
    if (!watching) return;
    clearTimeout(timer);
    timer = setTimeout(() => expire(HIDDEN_IDLE), hideAfterMs());
  };
  const away = () => {
    if (document.visibilityState === 'hidden') expire(HIDDEN_AWAY);
  };

  function stop() {
    if (!watching) return;
    watching = false;
    clearTimeout(timer);
    timer = null;
    for (const type of INPUT_EVENTS) window.removeEventListener(type, rearm, true);
    document.removeEventListener('visibilitychange', away);
  }

  function watch() {
    stop();
    watching = true;
    for (const type of INPUT_EVENTS) window.addEventListener(type, rearm, { capture: true, passive: true });
    document.addEventListener('visibilitychange', away);
    rearm();
  }

  return { watch, stop };
}
