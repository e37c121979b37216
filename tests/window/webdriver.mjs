// Just enough of the WebDriver HTTP API, Xvfb and WebKitWebDriver handling to drive the real
// window; every process started here is stopped by stopAll().
import { spawn } from 'node:child_process';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

const started = [];

export const quietEnv = {
  ...process.env,
  // Nothing of the app needs D-Bus; an autolaunched session bus can stall WebKit for minutes.
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent',
  NO_AT_BRIDGE: '1',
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
export async function startXvfb() {
  const xvfb = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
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

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export async function startDriver(display) {
  const port = await freePort();
  const driver = track(
    spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...quietEnv, DISPLAY: display },
      stdio: ['ignore', 'ignore', 'inherit'],
    }),
  );
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    if (driver.exitCode !== null) throw new Error('WebKitWebDriver exited');
    try {
      return (await fetch(`${base}/status`)).ok;
    } catch {
      return false;
    }
  }, 20000, 'WebKitWebDriver to listen');
  return base;
}

export async function waitFor(check, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export class Session {
  static async start(base, binary) {
    const response = await call(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
    });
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
