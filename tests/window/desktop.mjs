// The X side of the window tests: running xdotool and xclip on the test display, and finding the
// native dialogs that WebDriver cannot reach.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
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

function isMenu(x, id) {
  try {
    return x('xprop', '-id', id, '-notype', '_NET_WM_WINDOW_TYPE').includes('_POPUP_MENU');
  } catch {
    return false; // it closed after the search found it
  }
}

/** The id of the app's own window, or '' while it is not on screen. */
export function mainWindow(x) {
  return windowsNamed(x, 'DOVRO').find((id) => !isMenu(x, id)) ?? '';
}

/** Where window `id` is on the screen: { left, top, width, height }. */
export function placeOf(x, id) {
  const info = x('xwininfo', '-id', id);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return {
    left: number('Absolute upper-left X'),
    top: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

/** The window manager's frame around window `id`: its ancestor that is a child of the root window. */
export function frameOf(x, id) {
  let window = id;
  for (;;) {
    const tree = x('xwininfo', '-tree', '-id', window);
    const root = /Root window id: (0x[0-9a-f]+)/.exec(tree)[1];
    const parent = /Parent window id: (0x[0-9a-f]+)/.exec(tree)[1];
    if (parent === root) return window;
    window = parent;
  }
}

// The time of the last key or click the toolkit has handled in window `id`: GTK writes it to the
// window's _NET_WM_USER_TIME property as it takes each event (with no window manager, on the
// window itself). '' until the first one.
function userTime(x, id) {
  const line = x('xprop', '-id', id, '-notype', '_NET_WM_USER_TIME');
  return /= (\d+)/.exec(line)?.[1] ?? '';
}

/**
 * Waits until the toolkit has handled every key sent to window `id` so far: presses Shift (which
 * types nothing) and waits for the window's user time to move, pressing again while it does not,
 * since a key sent before the window takes input is lost. Keys arrive in order, so once the toolkit
 * has taken that Shift it has taken everything typed before it, and takes what follows.
 */
export async function keysHandled(x, id, what) {
  let before = userTime(x, id);
  await waitFor(
    async () => {
      x('xdotool', 'key', 'shift');
      const now = userTime(x, id);
      if (now !== before && now !== '') return true;
      before = now;
      return false;
    },
    undefined,
    `${what} to take keys (its _NET_WM_USER_TIME never moved after a Shift)`,
  );
}

/** Waits for the dialog titled `title`, focuses it (there is no window manager to do that) and
 * waits until it takes keys. */
export async function dialog(x, title) {
  const id = await waitFor(async () => windowsNamed(x, title)[0], 20000, `the dialog "${title}"`);
  x('xdotool', 'windowfocus', '--sync', id);
  await keysHandled(x, id, `the dialog "${title}"`);
  return id;
}

/** The ids of the app's open menus (popup windows on screen), in no particular order. */
export function openMenus(x) {
  return windowsNamed(x, 'DOVRO').filter((id) => isMenu(x, id));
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
  const id = await dialog(x, 'Open a vault');
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+l');
  await typeAndEnter(x, id, file);
}

/**
 * Types `text` into the focused field of dialog `id` and presses Return once the dialog has taken
 * every typed key, so that Return acts on the whole text.
 */
export async function typeAndEnter(x, id, text) {
  x('xdotool', 'type', '--delay', '20', text);
  await keysHandled(x, id, 'the dialog');
  x('xdotool', 'key', 'Return');
}

/** Waits for the app's window and presses `keys` there (xdotool's names, such as 'ctrl+q'). */
export async function pressInMainWindow(x, keys) {
  const id = await waitFor(async () => mainWindow(x), 60000, 'the window');
  // There is no window manager to give focus: the keys go where the pointer is.
  x('xdotool', 'mousemove', '--sync', '--window', id, '500', '400');
  await keysHandled(x, id, 'the window');
  x('xdotool', 'key', keys);
}

/**
 * Compiles the test's own C program `name`.c (beside this file) against the pkg-config `library`
 * into `dir`, and returns the binary's path.
 */
export function buildHelper(dir, name, library) {
  const binary = path.join(dir, name);
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', library]).toString().trim();
  execFileSync('cc', ['-o', binary, new URL(`./${name}.c`, import.meta.url).pathname, ...flags.split(/\s+/)]);
  return binary;
}
