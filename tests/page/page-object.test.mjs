// The tests' page object names elements the page really has: a renamed id fails here, by name,
// instead of as a wait that never ends in the window suite.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';

import { PAGE } from '../support/page.mjs';

test('every id of the page object is an element of the page', async () => {
  const html = await readFile(new URL('../../ui/index.html', import.meta.url), 'utf8');
  const ids = new Set([...html.matchAll(/\bid="([^"]+)"/g)].map((m) => m[1]));
  const missing = Object.entries(PAGE).filter(([, id]) => !ids.has(id));
  assert.deepEqual(missing, []);
});
