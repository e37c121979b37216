// The vault page in headless Chromium: start-up, the Lock panel and the Open panel. One browser
// for the whole suite; every test opens its own page.
import { after, before } from 'node:test';
import { startHarness } from './harness.mjs';
import { registerStartupTests } from './startup.cases.mjs';
import { registerLockTests } from './lock.cases.mjs';
import { registerOpenTests } from './open.cases.mjs';
import { registerWorkerTests } from './worker.cases.mjs';

const suite = {};
before(async () => {
  suite.harness = await startHarness();
});
after(async () => {
  await suite.harness?.close();
});

registerStartupTests(suite);
registerLockTests(suite);
registerOpenTests(suite);
registerWorkerTests(suite);
