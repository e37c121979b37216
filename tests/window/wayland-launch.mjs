// One launch of the app on weston for a whole test file: the compositor on an Xvfb of its own, the
// app as a Wayland client with a fresh HOME (holding a Downloads folder), and all of it stopped and
// removed once the file's tests have run.
import { after, before } from 'node:test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Session, startDriver, stopAll } from './webdriver.mjs';
import { xTools } from './desktop.mjs';
import { startWeston, stopWeston, waylandRecorder } from './wayland.mjs';

/**
 * Registers the file's hooks and returns what they start, filled in by `before`: `dir`, `home`,
 * `weston` (startWeston's), `x` (X tools on weston's display), `app` (the waylandRecorder) and
 * `session`. `output` is what startWeston takes; `started(run)` runs once all of it is up (in the
 * same hook: a file's top-level hooks do not wait for one another under Node 20).
 */
export function launchOnWeston(folder, output, started = () => {}) {
  const run = {};
  before(async () => {
    run.dir = fs.mkdtempSync(path.join(os.tmpdir(), folder));
    run.home = path.join(run.dir, 'home');
    fs.mkdirSync(path.join(run.home, 'Downloads'), { recursive: true });
    run.weston = await startWeston(run.dir, output);
    run.x = xTools(run.weston.display);
    run.app = waylandRecorder(run.dir);
    const driver = await startDriver(null, { HOME: run.home, ...run.weston.waylandEnv });
    run.session = await Session.start(driver, run.app.binary);
    await started(run);
  });
  after(async () => {
    try {
      run.app?.kill();
      await run.session?.end().catch(() => {});
      await stopWeston();
      await stopAll();
    } finally {
      if (run.dir) fs.rmSync(run.dir, { recursive: true, force: true });
    }
  });
  return run;
}
