// Just enough of the WebDriver HTTP API, Xvfb and WebKitWebDriver handling to drive the real
// window; every process started here is stopped by stopAll().
import { spawn } from 'node:child_process';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';
import { PAGE } from '../support/page.mjs';

const started = [];

export const quietEnv = {
  ...process.env,
  // Nothing of the app needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent',
  NO_AT_BRIDGE: '1',
  // Without a bus GTK's file chooser cannot reach dconf for its settings; keep them in memory.
  GSETTINGS_BACKEND: 'memory',
};

function track(child) {
  started.push(child);
  return child;
}

export async function stopAll() {
  for (const child of started.reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const gone = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await Promise.race([gone, sleep(3000)]);
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
  started.length = 0;
}

// Xvfb picks a free display itself and writes its number to fd 3.
export async function startXvfb(screen = '1280x900x24') {
  const xvfb = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    }),
  );
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return display;
}

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// The driver starts the app with its own environment, so `env` (HOME, say) reaches the app too.
// Without an X `display` the app gets none (a Wayland client, say, finding its compositor in `env`).
export async function startDriver(display, env = {}, cwd = undefined) {
  const port = await freePort();
  const driverEnv = { ...quietEnv, ...env, DISPLAY: display };
  if (!display) delete driverEnv.DISPLAY;
  const driver = track(
    // The app starts in the driver's folder (`cwd`, or the tests' own).
    spawn('WebKitWebDriver', [`--port=${port}`], {
      env: driverEnv,
      cwd,
      stdio: ['ignore', 'ignore', 'inherit'],
    }),
  );
  const base = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      if (driver.exitCode !== null) throw new Error('WebKitWebDriver exited');
      try {
        return (await fetch(`${base}/status`)).ok;
      } catch {
        return false;
      }
    },
    HANG_GUARD_MS,
    'WebKitWebDriver to listen',
  );
  return base;
}

/**
 * Polls `check` until it gives a truthy value and returns that. Only a hang fails it: a limit
 * shorter than the hang guard is raised to it, since a busy machine can be many times slower than
 * the one a test was written on.
 */
export async function waitFor(check, timeoutMs, what) {
  const limit = Math.max(timeoutMs ?? 0, HANG_GUARD_MS);
  const deadline = Date.now() + limit;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (${limit / 1000} s)`);
    await sleep(100);
  }
}

export class Session {
  static async start(base, binary, args = []) {
    const response = await call(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    // An asynchronous script may wait for an event up to the hang guard and then say what never
    // came; the driver's own 30 s would cut it short.
    await call(base, 'POST', `/session/${response.sessionId}/timeouts`, { script: 2 * HANG_GUARD_MS });
    return new Session(base, response.sessionId);
  }

  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  get(path) {
    return call(this.base, 'GET', `/session/${this.id}${path}`);
  }

  post(path, body = {}) {
    return call(this.base, 'POST', `/session/${this.id}${path}`, body);
  }

  // Runs a function body in the page and returns its (awaited) value.
  execute(body, ...args) {
    return this.post('/execute/sync', { script: body, args });
  }

  end() {
    return call(this.base, 'DELETE', `/session/${this.id}`);
  }

  // Closes the current window, as its close button does.
  closeWindow() {
    return call(this.base, 'DELETE', `/session/${this.id}/window`);
  }

  async element(css) {
    const found = await this.post('/element', { using: 'css selector', value: css });
    return Object.values(found)[0];
  }

  // A real click and real key events, as a user makes them (not synthetic DOM events).
  async click(css) {
    await this.post(`/element/${await this.element(css)}/click`);
  }

  // The driver drops a plain line feed; a line break is typed as the Enter key.
  async type(css, text) {
    const keys = text.replaceAll('\n', '\uE007');
    await this.post(`/element/${await this.element(css)}/value`, { text: keys });
  }

  text(css) {
    return this.execute('return document.querySelector(arguments[0]).textContent', css);
  }

  // Waits until the element's text is `wanted` and returns it; times out with what it holds.
  async waitForText(css, wanted, timeoutMs = HANG_GUARD_MS) {
    let seen;
    await waitFor(async () => (seen = await this.text(css)) === wanted, timeoutMs, css).catch(() => {
      throw new Error(`${css} never read "${wanted}"; it reads "${seen}"`);
    });
    return seen;
  }
}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body ? { 'content-type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await response.json();
  if (!response.ok) {
    throw new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
  }
  return json.value;
}

/** The automation build of the app: the shipped binary plus WebDriver support, never shipped. */
export const AUTOMATION_BINARY =
  process.env.DOVRO_AUTOMATION_BINARY ??
  new URL('../../build/release/src/dovro_automation', import.meta.url).pathname;

/** Whether the page has loaded (all of its scripts have run). */
export const pageLoaded = async (session) =>
  (await session.execute('return document.readyState')) === 'complete';

/** Whether the page is ready for use: its load badge says so once the crypto self-test has passed. */
export const pageReady = async (session) =>
  (await session.execute(`return document.getElementById('${PAGE.loadStatus}')?.textContent`)) === 'Ready';

/**
 * Starts Xvfb, the driver and a session on the automation build, and waits until `ready(session)`
 * holds (by default: the page has loaded). `env` goes to the app (a test HOME, say), and `args` are
 * its command-line arguments; `screen` is the virtual screen's size and depth.
 */
export async function openApp({
  env = {},
  args = [],
  ready = pageLoaded,
  timeoutMs = HANG_GUARD_MS,
  screen,
  cwd,
} = {}) {
  const display = await startXvfb(screen);
  const driver = await startDriver(display, env, cwd);
  const session = await Session.start(driver, AUTOMATION_BINARY, args);
  await waitFor(() => ready(session), timeoutMs, 'the page to be ready');
  return { display, session };
}

/** Ends the session (if any) and stops every process this module started. */
export async function closeApp(session) {
  try {
    if (session) await session.end();
  } finally {
    await stopAll();
  }
}
