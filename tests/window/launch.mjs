// One launch of the real app for a whole test file: the app on a display of its own, the X tools
// for that display, a scratch folder when the file wants one, and all of it stopped and removed
// once the file's tests have run.
import { after, before } from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { AUTOMATION_BINARY, closeApp, openApp, waitFor } from './webdriver.mjs';
import { xTools } from './desktop.mjs';

/**
 * Registers the file's `before` and `after` hooks and returns the app they run; its `display`,
 * `session` and `x` (and `dir`, a fresh folder named from `folder`, when that is given) are filled
 * in once `before` has run. `prepare(dir)` runs before the launch (to fill a test HOME, say),
 * `options(dir)` gives what openApp takes (the app's environment, when it is ready), and
 * `started(app)` runs once the app is up. They all belong in this one hook: the file's top-level
 * hooks start as soon as they are made (under Node 20), not one after the other.
 */
export function launchForFile({ folder, prepare = () => {}, options = () => ({}), started = () => {} } = {}) {
  const app = {};
  before(async () => {
    if (folder) app.dir = fs.mkdtempSync(path.join(os.tmpdir(), folder));
    await prepare(app.dir);
    ({ display: app.display, session: app.session } = await openApp(options(app.dir)));
    app.x = xTools(app.display);
    await started(app);
  });
  after(async () => {
    try {
      await closeApp(app.session);
    } finally {
      if (app.dir) fs.rmSync(app.dir, { recursive: true, force: true });
    }
  });
  return app;
}

const shellQuoted = (text) => `'${text.replaceAll("'", `'\\''`)}'`;

/**
 * For tests of how the app ends. WebDriver starts the app itself, so this writes a wrapper into
 * `dir` (hand `binary` to Session.start) that runs the automation build and writes down its
 * process id and, once it has ended, its exit status.
 */
export function exitRecorder(dir) {
  const binary = path.join(dir, 'app.sh');
  const status = path.join(dir, 'status');
  const pid = path.join(dir, 'status.pid');
  fs.writeFileSync(
    binary,
    `#!/bin/sh\n${shellQuoted(AUTOMATION_BINARY)} "$@" &\necho $! > ${shellQuoted(pid)}\n` +
      `wait $!\necho $? > ${shellQuoted(status)}\n`,
    { mode: 0o755 },
  );
  const ended = () => fs.existsSync(status) && fs.readFileSync(status, 'utf8').trim();
  return {
    binary,
    /** Forgets the last run, before the wrapper starts the app again. */
    reset() {
      fs.rmSync(status, { force: true });
      fs.rmSync(pid, { force: true });
    },
    /** The exit status ('0' for a normal end); throws if the app still runs after `timeoutMs`. */
    exitStatus: (timeoutMs) => waitFor(ended, timeoutMs, 'the app to end'),
    /** Kills the last run's app if it has not ended: only that process, by the id it wrote down. */
    kill() {
      if (ended() || !fs.existsSync(pid)) return;
      const id = Number(fs.readFileSync(pid, 'utf8'));
      try {
        if (id > 0) process.kill(id, 'SIGKILL');
      } catch (error) {
        if (error.code !== 'ESRCH') throw error; // it ended just now
      }
    },
  };
}
