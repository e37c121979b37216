// What the page says to a waiting service worker when the person chooses to reload.
export const SKIP_WAITING = 'dovro-skip-waiting';
