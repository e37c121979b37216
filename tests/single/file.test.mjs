// dovro.html as a file: everything it needs is inside it, its policy admits exactly its own
// inline scripts and styles, and the sum written beside it is the file's. A browser's request log
// does not show file:// subresources everywhere, so "no other file" is proven here by reading it.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { buildPage } from './harness.mjs';

let page;
let html;
before(async () => {
  page = await buildPage();
  html = await readFile(page.file, 'utf8');
});
after(() => rm(page.dir, { recursive: true, force: true }));

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

function policyOf(doc) {
  const content = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(doc)[1];
  return new Map(
    content.split(';').map((directive) => {
      const [name, ...sources] = directive.trim().split(/\s+/);
      return [name, sources];
    }),
  );
}

test('the sum file holds the SHA-256 of dovro.html in the form sha256sum --check reads', async () => {
  const bytes = await readFile(page.file);
  const line = await readFile(`${page.file}.sha256`, 'utf8');
  assert.equal(line, `${createHash('sha256').update(bytes).digest('hex')}  dovro.html\n`);
});

test('the advised check passes the file that was sent and fails a changed one, whatever sum file comes with it', async () => {
  const root = new URL('../../', import.meta.url);
  const readme = await readFile(new URL('README.md', root), 'utf8');
  const manual = (await readFile(new URL('docs/dovro.1.in', root), 'utf8')).replaceAll('\\-', '-');
  const advised = {
    linux: "echo 'SUM  dovro.html' | sha256sum --check -",
    mac: "echo 'SUM  dovro.html' | shasum -a 256 --check -",
  };
  for (const command of Object.values(advised)) {
    assert.ok(readme.includes(`\`${command}\``), `README: ${command}`);
    assert.ok(manual.includes(command), `dovro(1): ${command}`);
  }
  // The page that was sent, its sum received apart, and a changed copy with a sum file of its own.
  const sent = await readFile(page.file);
  const sum = createHash('sha256').update(sent).digest('hex');
  const folder = await mkdtemp(path.join(os.tmpdir(), 'dovro-sum-'));
  try {
    const changed = path.join(folder, 'changed');
    await mkdir(changed);
    const forged = Buffer.concat([sent, Buffer.from('<script>/* sends the phrase out */</script>')]);
    await writeFile(path.join(changed, 'dovro.html'), forged);
    await writeFile(
      path.join(changed, 'dovro.html.sha256'),
      `${createHash('sha256').update(forged).digest('hex')}  dovro.html\n`,
    );
    const check = (command, cwd) =>
      spawnSync('sh', ['-c', command.replace('SUM', sum)], { cwd, encoding: 'utf8' });
    // The old advice: the changed file passes against the sum file that came with it.
    assert.equal(check('sha256sum --check dovro.html.sha256', changed).status, 0);
    for (const [system, command] of Object.entries(advised)) {
      const good = check(command, page.dir);
      assert.deepEqual([good.status, good.stdout], [0, 'dovro.html: OK\n'], `${system}: ${good.stderr}`);
      const bad = check(command, changed);
      assert.deepEqual([bad.status, bad.stdout], [1, 'dovro.html: FAILED\n'], `${system}: ${bad.stderr}`);
    }
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test('nothing in the file points outside it', () => {
  // Every element's attributes: no address of any kind, and no inline event handler.
  for (const tag of html
    .replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1>/g, '<$1>')
    .matchAll(/<[a-z][^>]*>/gi)) {
    assert.doesNotMatch(tag[0], /\s(src|href|action|formaction|srcset|poster|data|manifest)=/i, tag[0]);
    assert.doesNotMatch(tag[0], /\son[a-z]+=/i, tag[0]);
  }
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]).join('\n');
  assert.doesNotMatch(styles, /url\(|@import/);
  assert.doesNotMatch(html, /<link\b|<iframe\b|<object\b|<embed\b|<base\b/i);
});

test('the policy admits exactly the inline scripts and styles by hash, and nothing from outside', () => {
  const policy = policyOf(html);
  const scripts = [...html.matchAll(/<script( [^>]*)?>([\s\S]*?)<\/script>/g)];
  const run = scripts.filter((m) => !/type="text\/plain"/.test(m[1] ?? '')).map((m) => hash(m[2]));
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => hash(m[1]));
  assert.equal(run.length, 3);
  assert.equal(scripts.length, 6, 'the three page scripts, the worker source, the PDF reader and its worker');
  // The PDF reader is run only when a PDF arrives, as an inline script of its inert text.
  const pdfReader = hash(scripts.find((m) => /id="app-pdf-library"/.test(m[1] ?? ''))[2]);
  assert.deepEqual(
    [...policy.keys()],
    ['default-src', 'script-src', 'worker-src', 'style-src', 'connect-src', 'form-action', 'base-uri'],
  );
  assert.deepEqual(policy.get('default-src'), ["'none'"]);
  assert.deepEqual(policy.get('script-src').sort(), [...run, pdfReader, "'wasm-unsafe-eval'"].sort());
  assert.deepEqual(policy.get('worker-src'), ['blob:']);
  assert.deepEqual(policy.get('style-src').sort(), styles.sort());
  assert.deepEqual(policy.get('connect-src'), ["'none'"]);
  assert.deepEqual(policy.get('form-action'), ["'none'"]);
  assert.deepEqual(policy.get('base-uri'), ["'none'"]);
  // The policy must be in force before the first script or style.
  assert.ok(html.indexOf('Content-Security-Policy') < html.search(/<script|<style/));
});
