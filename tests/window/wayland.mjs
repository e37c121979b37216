// A real Wayland desktop for the window tests: weston (its desktop shell, with a seat) drawing into
// a window of its own on an Xvfb display, so that xdotool's pointer and keys on that X window reach
// Wayland clients as a user's would, and ImageMagick can take screenshots of the output. The app
// runs as a Wayland client with no X display, through a wrapper that writes down its exit status
// and the protocol requests that show what the compositor was told (its toplevels' app ids, titles
// and window geometries). Asked for, weston also serves X clients through Xwayland, framing their
// windows with a window manager of its own.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { AUTOMATION_BINARY, startXvfb, waitFor } from './webdriver.mjs';

const started = [];

/**
 * Starts Xvfb with a `width`x`height` screen and weston filling it, at `scale`, in a fresh runtime
 * folder under `dir`. Returns the X display (for xdotool and screenshots) and what a Wayland client
 * needs in its environment. The shell has no panel: a Wayland client is never told the panels'
 * size (GTK 3 asks for no bounds), so where the whole output is the work area the client can fit
 * it.
 */
export async function startWeston(dir, { width = 1366, height = 768, scale = 1, xwayland = false } = {}) {
  const display = await startXvfb(`${width}x${height}x24`);
  const runtime = path.join(dir, 'runtime');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const config = path.join(dir, 'weston.ini');
  fs.writeFileSync(config, '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n');
  const socket = 'dovro-wayland';
  const log = path.join(dir, 'weston.log');
  // Software drawing; weston 10 (Debian 12) names it --use-pixman, later ones --renderer.
  const help = execFileSync('weston', ['--help']).toString();
  const pixman = help.includes('--renderer') ? '--renderer=pixman' : '--use-pixman';
  const weston = spawn(
    'weston',
    [
      '--backend=x11-backend.so',
      pixman,
      `--socket=${socket}`,
      `--config=${config}`,
      `--width=${width / scale}`,
      `--height=${height / scale}`,
      `--scale=${scale}`,
      `--log=${log}`,
      ...(xwayland ? ['--xwayland'] : []),
    ],
    {
      env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: '' },
      stdio: 'ignore',
    },
  );
  started.push(weston);
  await waitFor(
    async () => {
      if (weston.exitCode !== null) throw new Error(`weston exited: ${fs.readFileSync(log, 'utf8')}`);
      return fs.existsSync(path.join(runtime, socket)) && /desktop-shell/.test(readLog(log));
    },
    undefined,
    'weston to listen',
  );
  alignPointer(display, width, height);
  const desktop = {
    display,
    waylandEnv: { XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: socket, GDK_BACKEND: 'wayland' },
  };
  if (xwayland) desktop.xDisplay = await startXwayland(log);
  return desktop;
}

/**
 * The X display weston serves to X clients through Xwayland, with weston's own window manager
 * drawing their frames. Xwayland starts with its first client; that is this one, which waits until
 * the window manager is in charge, so that the app's window is managed from the start, as on a
 * desktop whose window manager ran long before.
 */
async function startXwayland(log) {
  const display = await waitFor(
    async () => /listening on display (:\d+)/.exec(readLog(log))?.[1],
    undefined,
    'weston to offer an X display',
  );
  await waitFor(
    async () => {
      try {
        const root = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {
          env: { ...process.env, DISPLAY: display },
        });
        return /window id/.test(root.toString());
      } catch {
        return false; // not up yet
      }
    },
    undefined,
    "weston's X window manager",
  );
  return display;
}

/**
 * weston's X11 backend moves its own pointer by as much as the X pointer moved, starting from
 * wherever its pointer was: the two can point at different places. Pushed into two opposite corners
 * of the screen, where both stop, they end up at the same place, and stay so.
 */
function alignPointer(display, width, height) {
  const x = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  x('mousemove', '0', '0');
  x('mousemove', String(width - 1), String(height - 1));
  x('mousemove', '0', '0');
}

const readLog = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '');

/** Stops every compositor started here (the Xvfb under it goes with the webdriver module's). */
export async function stopWeston() {
  for (const child of started.splice(0)) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const gone = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await gone;
  }
}

const shellQuoted = (text) => `'${text.replaceAll("'", `'\\''`)}'`;

// The requests kept from the client's protocol log (libwayland prints every message when
// WAYLAND_DEBUG is set); everything else the app prints still goes to the test's error output.
const KEPT =
  'get_toplevel|set_app_id|set_title|set_window_geometry|xdg_(toplevel|surface)[@#][0-9]+\\.destroy\\(';

/**
 * Writes into `dir` a wrapper (hand `binary` to Session.start) that runs the automation build with
 * the protocol log on, keeps the requests that matter to the tests, and writes down its exit
 * status. `toplevels()` reads what the app asked of the compositor so far.
 */
export function waylandRecorder(dir) {
  const binary = path.join(dir, 'app.sh');
  const protocol = path.join(dir, 'protocol.log');
  const status = path.join(dir, 'status');
  const pid = path.join(dir, 'status.pid');
  fs.writeFileSync(
    binary,
    `#!/bin/bash\n` +
      `WAYLAND_DEBUG=client ${shellQuoted(AUTOMATION_BINARY)} "$@" 2> >(tee >(grep --line-buffered -E ` +
      `${shellQuoted(KEPT)} > ${shellQuoted(protocol)}) | grep --line-buffered -v -E '^ ?\\[ *[0-9.]+\\] ' >&2) &\n` +
      `echo $! > ${shellQuoted(pid)}\nwait $!\necho $? > ${shellQuoted(status)}\n`,
    { mode: 0o755 },
  );
  const ended = () => fs.existsSync(status) && fs.readFileSync(status, 'utf8').trim();
  return {
    binary,
    /** The exit status ('0' for a normal end); throws if the app still runs after `timeoutMs`. */
    exitStatus: (timeoutMs) => waitFor(ended, timeoutMs, 'the app to end'),
    running: () => !ended(),
    /** Kills the app if it has not ended: only that process, by the id it wrote down. */
    kill() {
      if (ended() || !fs.existsSync(pid)) return;
      try {
        process.kill(Number(fs.readFileSync(pid, 'utf8')), 'SIGKILL');
      } catch (error) {
        if (error.code !== 'ESRCH') throw error; // it ended just now
      }
    },
    /**
     * The app's toplevels in the order made, each { appId, title, geometry: [x, y, w, h] (the
     * latest), gone }. The geometry is the window's own size with its title bar, without its shadow.
     */
    toplevels() {
      const made = [];
      const byToplevel = new Map(); // object ids are reused once destroyed
      const bySurface = new Map();
      for (const line of readLog(protocol).split('\n')) {
        // libwayland 1.22 (Debian 12) writes `xdg_toplevel@27`, 1.23 (Debian 13) `xdg_toplevel#27`.
        const request = /-> (xdg_toplevel|xdg_surface)[@#](\d+)\.(\w+)\((.*)\)/.exec(line);
        if (!request) continue;
        const [, kind, id, name, args] = request;
        if (name === 'get_toplevel') {
          const toplevel = { gone: false };
          made.push(toplevel);
          bySurface.set(id, toplevel);
          byToplevel.set(/xdg_toplevel[@#](\d+)/.exec(args)[1], toplevel);
          continue;
        }
        const toplevel = (kind === 'xdg_toplevel' ? byToplevel : bySurface).get(id);
        if (!toplevel) continue; // a popup's surface (a menu)
        if (name === 'set_app_id') toplevel.appId = JSON.parse(args);
        if (name === 'set_title') toplevel.title = JSON.parse(args);
        if (name === 'set_window_geometry') toplevel.geometry = args.split(',').map(Number);
        if (name === 'destroy') {
          toplevel.gone = true;
          (kind === 'xdg_toplevel' ? byToplevel : bySurface).delete(id);
        }
      }
      return made;
    },
  };
}
