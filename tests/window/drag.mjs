// Real X drags onto the window from another program: a small GTK drag source (drag_source.c,
// compiled by the test) offers files as text/uri-list the way a file manager does, or a text, and
// xdotool drags with a real press, moves and release.
import { spawn } from 'node:child_process';
import { quietEnv, waitFor } from './webdriver.mjs';
import { buildHelper } from './desktop.mjs';

/** Builds the drag source (drag_source.c) into `dir` and returns its path. */
export function buildDragSource(dir) {
  return buildHelper(dir, 'drag_source', 'gtk+-3.0');
}

/** Where element `css` is in the page: { left, top, width, height }. */
export const boxInPage = (session, css) =>
  session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: r.x, top: r.y, width: r.width, height: r.height };`,
    css,
  );

/**
 * The plain X desktop: the source's window at the screen's top left (no window manager moves it),
 * and the drop at the element's centre, placed on the screen where the page says its window is (the
 * web view sits below the menu bar).
 */
export const xDesktop = (display) => ({
  env: { DISPLAY: display },
  sourceAt: async () => [40, 40],
  async target(session, css) {
    const box = await boxInPage(session, css);
    const page = [box.left + box.width / 2, box.top + box.height / 2];
    const screen = await session.execute(
      `return [window.screenX + arguments[0],
               window.screenY + window.outerHeight - window.innerHeight + arguments[1]];`,
      ...page,
    );
    return { page, screen: screen.map(Math.round) };
  },
});

// Watches, in the page, where the drag is and when it has ended there: the points of the dragover
// events near `[x, y]` (the drop point), and whether a drop or a dragleave came after the drag
// reached it. They listen in the capture phase, ahead of the page's own handlers, which run in the
// same dispatch.
const watchDrag = (session, [x, y]) =>
  session.execute(
    `if (!window.__dragSeen) {
       window.__dragSeen = {};
       addEventListener('dragover', (e) => {
         const seen = window.__dragSeen;
         if (Math.abs(e.clientX - seen.x) <= 25 && Math.abs(e.clientY - seen.y) <= 25) {
           seen.near.add(e.clientX + ',' + e.clientY);
         }
       }, true);
       for (const type of ['drop', 'dragleave']) {
         addEventListener(type, () => (window.__dragSeen.ended = true), true);
       }
     }
     Object.assign(window.__dragSeen, { x: arguments[0], y: arguments[1], near: new Set(), ended: false });`,
    x,
    y,
  );

// How many distinct points near the drop point the page has seen the drag at.
const pointsSeenNear = (session) => session.execute('return window.__dragSeen.near.size');

/**
 * Drags what the source at `dragSource` offers (`args`: files, or --text TEXT) onto `css` in the
 * window of `app` ({ session, display, x }), and waits until the drag has ended in the page;
 * returns what the window chose: copy, move, link or none.
 * Each step waits for the one before it to be seen: the press and a first move by the source (the
 * drag begins); the drop point by the page, twice, 2 px apart (the source sends a new position only
 * once the window has answered the one before, and drops on its last answer, so a second position
 * there proves the answer for the first has come back); the release by both (the source's drag
 * ends, and the page sees the drop or, if it refused it, the drag leave). `desktop` says where the
 * source and the page are on screen (xDesktop, or a compositor's).
 */
export async function dragOnto({ session, display, x }, dragSource, args, css, desktop = xDesktop(display)) {
  const source = spawn(dragSource, args, {
    env: { ...quietEnv, ...desktop.env },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let said = '';
  source.stdout.on('data', (chunk) => (said += chunk));
  let pressed = false;
  try {
    await waitFor(async () => said.includes('ready'), 20000, 'the drag source');
    const [sx, sy] = await desktop.sourceAt();
    // Measured before the drag: a drag of files brings the Open panel to the front.
    const { page, screen } = await desktop.target(session, css);
    const [tx, ty] = screen;
    await watchDrag(session, page);
    x('xdotool', 'mousemove', String(sx), String(sy), 'mousedown', '1');
    pressed = true;
    x('xdotool', 'mousemove', String(sx + 20), String(sy + 20));
    await waitFor(async () => said.includes('dragging'), 20000, 'the drag to begin in the source');
    for (let step = 1; step <= 5; step++) {
      const f = step / 6;
      const at = [sx + 20 + (tx - sx - 20) * f, sy + 20 + (ty - sy - 20) * f].map((n) =>
        String(Math.round(n)),
      );
      x('xdotool', 'mousemove', ...at);
    }
    let jitter = 0;
    await waitFor(
      async () => {
        // A move while the source waits for the window's answer is dropped: move again until seen.
        x('xdotool', 'mousemove', String(tx), String(ty + jitter));
        jitter = 2 - jitter;
        return (await pointsSeenNear(session)) >= 2;
      },
      20000,
      `the page to see the drag over ${css}`,
    );
    await session.execute('window.__dragSeen.ended = false');
    x('xdotool', 'mouseup', '1');
    pressed = false;
    await waitFor(async () => said.includes('finished'), 20000, 'the drag to end in the source');
    await waitFor(
      () => session.execute('return window.__dragSeen.ended'),
      20000,
      'the page to see the drop or the drag leave',
    );
  } finally {
    if (pressed) x('xdotool', 'mouseup', '1'); // a failed drag must not hold the button
    source.kill();
  }
  return /finished (\w+)/.exec(said)[1]; // what the window chose: copy, move, link or none
}
