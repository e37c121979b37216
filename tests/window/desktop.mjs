// The X side of the window tests: running xdotool and xclip on the test display, and finding the
// native dialogs that WebDriver cannot reach.
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { waitFor } from './webdriver.mjs';

/** Returns a runner for X tools on `display`: x('xdotool', 'key', 'Return') gives their stdout. */
export function xTools(display) {
  return (...args) =>
    execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: display } }).toString();
}

function windowsNamed(x, title) {
  try {
    return x('xdotool', 'search', '--onlyvisible', '--name', `^${title}$`).trim().split('\n');
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
}

/** The id of the app's own window, or '' while it is not on screen. */
export function mainWindow(x) {
  return windowsNamed(x, 'DOVRO')[0] ?? '';
}

/** Waits for the dialog titled `title` and focuses it: there is no window manager to do that. */
export async function dialog(x, title) {
  const id = await waitFor(async () => windowsNamed(x, title)[0], 20000, `the dialog "${title}"`);
  await sleep(500); // mapped is not yet drawn: keys sent at once can be lost
  x('xdotool', 'windowfocus', '--sync', id);
  return id;
}

/** Waits until no dialog titled `title` is on screen any more. */
export function dialogGone(x, title) {
  return waitFor(async () => windowsNamed(x, title).length === 0, 20000, `"${title}" to close`);
}

/**
 * Waits for the app's open dialog and chooses `file` in it by typing its path into the location
 * bar, as a user can; the dialog then closes on its own.
 */
export async function chooseInOpenDialog(x, file) {
  await dialog(x, 'Open a vault');
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+l');
  x('xdotool', 'type', '--delay', '20', file);
  await sleep(500); // the location bar completes as it is typed into; let it settle
  x('xdotool', 'key', 'Return');
}

/** Waits for the app's window and presses `keys` there (xdotool's names, such as 'ctrl+q'). */
export async function pressInMainWindow(x, keys) {
  const id = await waitFor(async () => mainWindow(x), 60000, 'the window');
  // There is no window manager to give focus: the keys go where the pointer is.
  x('xdotool', 'mousemove', '--window', id, '500', '400');
  x('xdotool', 'key', keys);
}
