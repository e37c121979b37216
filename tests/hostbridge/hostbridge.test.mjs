// The host bridge script in the three hosts it may find: the app's shell (a stubbed command
// bridge), a WebKit host (stubbed message handlers) and a plain browser (real downloads).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { APP_JS, launchBrowser, openPage, startServer } from './harness.mjs';

const VAULT_TEXT = JSON.stringify(
  {
    schema: 'VASKEL-VAULT-V2',
    version: 2,
    created_at: '2025-03-04T05:06:07.089Z',
    mode: 'share',
    note: 'Grüße — 秘密 🔐 naïve café',
  },
  null,
  2,
);
const SHEET_TEXT = [
  '='.repeat(54),
  'VASKEL VAULT  RECOVERY SHEET',
  '='.repeat(54),
  '',
  'Locked at: 2025-03-04T05:06:07.089Z',
  '     File name:  vault-2025-03-04.vault.json',
  '----- BEGIN VASKEL VAULT -----',
  VAULT_TEXT,
  '----- END VASKEL VAULT -----',
  'Ünïcødé ✓ тест 𝄞',
  '',
].join('\n');

// Saved files: what the vault logic offers and the name the host must be asked to use.
const SAVES = [
  {
    label: 'vault file',
    download: 'vault-2025-03-04_05-06-07-089.vault.json',
    mime: 'application/json',
    text: VAULT_TEXT,
  },
  {
    label: 'recovery sheet',
    download: 'vault-recovery-2025-03-04_05-06-07-089.txt',
    mime: 'text/plain;charset=utf-8',
    text: SHEET_TEXT,
  },
  {
    label: 'empty download name',
    download: '',
    name: 'vault.bin',
    mime: 'application/json',
    text: '{"a":"é"}',
  },
  {
    label: 'leading byte-order mark, CRLF, no type',
    download: 'bom.txt',
    mime: '',
    text: '\uFEFFfirst line\r\nsecond — ✓\r\n',
  },
];
const nameOf = (s) => s.name ?? s.download;

const SAVED = { resolve: { saved: true, path: '/home/user/x' } };

let server;
let base;
let browser;

before(async () => {
  server = await startServer();
  base = server.url;
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const open = (cfg, file) => openPage(browser.context, base, cfg, file);

// Offers each of SAVES in turn, the next once the host has recorded the last in the fixture's
// `log` (its command calls or its posted messages), and returns that record.
async function offerEachSave(p, log) {
  for (let i = 0; i < SAVES.length; i++) {
    const { text, mime, download } = SAVES[i];
    await p.test((s) => window.__test.offerDownload(s.text, s.mime, s.download), { text, mime, download });
    await p.page.waitForFunction(([log, n]) => window.__test[log].length === n, [log, i + 1]);
  }
  return p.test((log) => window.__test[log], log);
}

describe('script scope', () => {
  test('runs strict inside one function scope and adds no globals', async () => {
    const source = await readFile(APP_JS, 'utf8');
    assert.match(source, /^"use strict";\s*\(\(\) => \{/);
    assert.match(source, /\}\)\(\);\s*$/);
    const p = await open({});
    const added = await p.test(() =>
      window.__test.globalsAfter.filter((n) => !window.__test.globalsBefore.includes(n)),
    );
    assert.deepEqual(added, []);
    await p.page.close();
  });
});

describe('shell host', () => {
  test('saves go to save_vault_file with the suggested name and the exact text; the view stays', async () => {
    const p = await open({ shell: { save_vault_file: SAVED } });
    const url = p.page.url();
    const calls = await offerEachSave(p, 'calls');
    // Every confirmed save tells the shell that the vault is kept.
    await p.page.waitForFunction((n) => window.__test.keeping.length === n, SAVES.length);
    assert.deepEqual(
      await p.test(() => window.__test.keeping.map((c) => c.args)),
      SAVES.map(() => ({ unkept: false })),
    );
    SAVES.forEach((s, i) => {
      const { name, args, argc } = calls[i];
      assert.equal(name, 'save_vault_file', s.label);
      assert.equal(argc, 2);
      assert.deepEqual(Object.keys(args), ['payload']);
      assert.deepEqual(Object.keys(args.payload), ['filename', 'text'], `${s.label}: no mime is sent`);
      assert.equal(args.payload.filename, nameOf(s), s.label);
      assert.ok(
        Buffer.from(args.payload.text, 'utf8').equals(Buffer.from(s.text, 'utf8')),
        `${s.label}: bytes differ`,
      );
    });
    await p.settle();
    assert.equal(p.page.url(), url);
    assert.equal(p.downloads.length, 0);
    assert.deepEqual(p.dovroLogs(), []);
    assert.deepEqual(p.pageErrors, []);
    await p.page.close();
  });

  test('a click inside a download link counts as a click on the link', async () => {
    const p = await open({ shell: { save_vault_file: SAVED } });
    await p.test(() => {
      document.getElementById('nested').href = URL.createObjectURL(
        new Blob(['nested ✓'], { type: 'text/plain' }),
      );
    });
    await p.page.click('#innermost');
    await p.page.waitForFunction(() => window.__test.calls.length === 1);
    const [call] = await p.test(() => window.__test.calls);
    assert.deepEqual(call.args, { payload: { filename: 'nested-name.txt', text: 'nested ✓' } });
    await p.settle();
    const seen = await p.test(() => window.__test.seen.filter((e) => e.kind === 'click'));
    assert.deepEqual(seen, [], 'the captured click travels no further');
    assert.equal(p.downloads.length, 0);
    await p.page.close();
  });

  test('links that are not registered object URLs are blocked and logged, nothing saved', async () => {
    const p = await open({ shell: { save_vault_file: SAVED } });
    const urls = await p.test(() => {
      const revoked = URL.createObjectURL(new Blob(['gone']));
      URL.revokeObjectURL(revoked);
      const targets = [revoked, 'data:text/plain,hello', `${location.origin}/page.html`];
      for (const href of targets) {
        const a = document.createElement('a');
        a.href = href;
        a.download = 'x.txt';
        document.body.appendChild(a);
        a.click();
        a.remove();
      }
      return targets;
    });
    for (const url of urls) {
      await p.waitForLog((l) => l.text === `DOVRO: blob URL not in cache: ${url}`);
    }
    await p.settle();
    assert.ok(p.dovroLogs().every((l) => l.type === 'error'));
    assert.equal(p.dovroLogs().length, 3);
    assert.deepEqual(await p.test(() => window.__test.calls), []);
    assert.equal(p.downloads.length, 0);
    await p.page.close();
  });

  test('passthrough links and links without download are left to the browser', async () => {
    const p = await open({ shell: { save_vault_file: SAVED } });
    const downloaded = p.page.waitForEvent('download');
    await p.test(() => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['through']));
      a.download = 'through.txt';
      a.setAttribute('data-vault-passthrough', '1');
      document.body.appendChild(a);
      a.click();
    });
    assert.equal((await downloaded).suggestedFilename(), 'through.txt');
    await p.page.click('#plain');
    await p.page.waitForFunction(() => location.hash === '#moved');
    await p.settle();
    const clicks = await p.test(() => window.__test.seen.filter((e) => e.kind === 'click').map((e) => e.id));
    assert.deepEqual(clicks, ['', 'plain']);
    assert.deepEqual(await p.test(() => window.__test.calls), []);
    await p.page.close();
  });

  test('save outcomes: cancel is silent, rejections are logged, read failures are logged', async () => {
    const cases = [
      { answer: { resolve: { saved: false, path: null } }, log: null },
      { answer: { resolve: null }, log: null },
      {
        answer: { reject: 'write failed: disk full' },
        log: 'DOVRO: saveText failed: write failed: disk full',
      },
    ];
    for (const { answer, log } of cases) {
      const p = await open({ shell: { save_vault_file: answer } });
      await p.test(() => window.__test.offerDownload('x', 'text/plain', 'a.txt'));
      await p.page.waitForFunction(() => window.__test.calls.length === 1);
      await p.settle();
      const logs = p.dovroLogs();
      if (log) assert.deepEqual(logs, [{ type: 'error', text: log }]);
      else assert.deepEqual(logs, [], JSON.stringify(answer));
      await p.page.close();
    }
    const p = await open({ shell: { save_vault_file: SAVED }, brokenReader: true });
    await p.test(() => window.__test.offerDownload('x', 'text/plain', 'a.txt'));
    const hit = await p.waitForLog((l) => l.text.startsWith('DOVRO: blob read failed:'));
    assert.equal(hit.type, 'error');
    assert.match(hit.text, /FileReader error/);
    assert.deepEqual(await p.test(() => window.__test.calls), []);
    await p.page.close();
  });

  test('the native picker fills the vault text box and the status line', async () => {
    const picks = [
      {
        answer: { resolve: { loaded: true, text: '{"v":"Grüße"}\n', filename: 'mine.vault.json' } },
        status: 'Loaded mine.vault.json. Now type the password.',
      },
      {
        answer: { resolve: { loaded: true, text: 'sheet', filename: null } },
        status: 'Loaded file. Now type the password.',
      },
      {
        answer: { resolve: { loaded: true, text: '', filename: '' } },
        status: 'Loaded file. Now type the password.',
        file: 'late.html',
      },
    ];
    for (const { answer, status, file } of picks) {
      const p = await open({ shell: { pick_vault_file: answer } }, file);
      await p.page.click('label[for="vault-decrypt-file"]');
      await p.page.waitForFunction(() => window.__test.seen.some((e) => e.kind === 'input'));
      const state = await p.test(() => ({
        value: document.getElementById('vault-decrypt-input').value,
        status: document.getElementById('vault-decrypt-status').textContent,
        cls: document.getElementById('vault-decrypt-status').className,
        seen: window.__test.seen,
        calls: window.__test.calls,
      }));
      assert.equal(state.value, answer.resolve.text);
      assert.equal(state.status, status);
      assert.equal(state.cls, 'app-status app-status-info');
      assert.deepEqual(state.calls, [{ name: 'pick_vault_file', args: undefined, argc: 1 }]);
      // No web view chooser, no click past the hook, one bubbling input event.
      assert.deepEqual(state.seen, [
        { kind: 'input', id: 'vault-decrypt-input', bubbles: true, value: answer.resolve.text },
      ]);
      await p.page.close();
    }
  });

  test('a cancelled or failed pick keeps the vault text box; a file that cannot be a vault says why', async () => {
    const CHOOSE = 'Choose the .vault.json file or the recovery sheet .txt file.';
    const NOT_TEXT = `The chosen file is not a text file, so it cannot be a vault. ${CHOOSE}`;
    const UNCHANGED = { status: 'Earlier status', log: null };
    const picks = [
      [{ resolve: { loaded: false, text: null, filename: null } }, UNCHANGED],
      [{ resolve: null }, UNCHANGED],
      // The status follows the kind the native side names, never the wording.
      [
        { reject: { message: 'open dialog channel closed: channel closed', kind: null } },
        { status: 'Earlier status', log: true },
      ],
      [
        { reject: { message: 'invalid path: URL is not a valid path', kind: null } },
        { status: 'Earlier status', log: true },
      ],
      [
        {
          reject: {
            message: 'file is not valid UTF-8: invalid utf-8 sequence of 1 bytes from index 3',
            kind: 'not-utf8',
          },
        },
        { status: NOT_TEXT, log: true },
      ],
      [
        { reject: { message: 'read failed: file is larger than the 3 MiB limit', kind: 'too-large' } },
        { status: `The chosen file is larger than 3 MiB, too large to be a vault. ${CHOOSE}`, log: true },
      ],
      [
        { reject: { message: 'read failed: Permission denied', kind: 'unreadable' } },
        { status: 'Could not read file', log: true },
      ],
      [{ reject: { message: 'read failed: anything', kind: null } }, { status: 'Earlier status', log: true }],
      // Valid UTF-8 yet binary: a NUL never occurs in a vault.
      [
        { resolve: { loaded: true, text: 'PK\u0003\u0004\u0000\u0000', filename: 'notes.zip' } },
        { status: `notes.zip is not a text file, so it cannot be a vault. ${CHOOSE}`, log: null },
      ],
    ];
    for (const [answer, expected] of picks) {
      const p = await open({ shell: { pick_vault_file: answer } });
      await p.page.click('label[for="vault-decrypt-file"]');
      await p.page.waitForFunction(() => window.__test.calls.length === 1);
      await p.settle();
      const state = await p.test(() => ({
        value: document.getElementById('vault-decrypt-input').value,
        status: document.getElementById('vault-decrypt-status').textContent,
        cls: document.getElementById('vault-decrypt-status').className,
        seen: window.__test.seen,
      }));
      const label = JSON.stringify(answer);
      assert.deepEqual(
        state,
        { value: 'typed before', status: expected.status, cls: 'app-status app-status-err', seen: [] },
        label,
      );
      const log = expected.log
        ? [{ type: 'error', text: `DOVRO: pickFile failed: ${answer.reject.message}` }]
        : [];
      assert.deepEqual(p.dovroLogs(), log, label);
      await p.page.close();
    }
  });
});

// Runs a copy through the page's clipboard write, as the vault logic does.
const copy = (p, value) =>
  p.test(
    (value) =>
      navigator.clipboard.writeText(value).then(
        (v) => ({ ok: v === undefined ? 'undefined' : v }),
        (e) => ({ err: typeof e === 'string' ? e : `${e.constructor.name}: ${e.message}` }),
      ),
    value,
  );

describe('copying', () => {
  test('shell: copy_to_clipboard with the text form; its rejection reaches the page unchanged', async () => {
    const p = await open({ shell: {}, clipboard: 'stub' });
    assert.deepEqual(await copy(p, 12345), { ok: null });
    await p.test(
      () => (window.__test.answers.copy_to_clipboard = { reject: 'clipboard write failed: busy' }),
    );
    assert.deepEqual(await copy(p, 'ZMT-VAULT-V2.abc'), { err: 'clipboard write failed: busy' });
    const state = await p.test(() => ({ calls: window.__test.calls, writes: window.__test.writes }));
    assert.deepEqual(state.calls, [
      { name: 'copy_to_clipboard', args: { text: '12345' }, argc: 2 },
      { name: 'copy_to_clipboard', args: { text: 'ZMT-VAULT-V2.abc' }, argc: 2 },
    ]);
    assert.deepEqual(state.writes, []);
    await p.page.close();
  });

  test('webkit: vaultClipboard when offered, else the page clipboard as it was', async () => {
    const cases = [
      {
        cfg: { webkit: ['vaultDownload', 'vaultClipboard'], clipboard: 'stub' },
        out: { ok: 'undefined' },
        posts: [{ name: 'vaultClipboard', message: { text: '12345' } }],
        writes: [],
      },
      {
        cfg: { webkit: ['vaultDownload'], clipboard: 'stub' },
        out: { ok: 'page-write-done' },
        posts: [],
        writes: [{ text: '12345', bound: true }],
      },
      {
        cfg: { webkit: ['vaultDownload'], clipboard: 'stub', clipboardAnswer: 'reject' },
        out: { err: 'Error: denied by page' },
        posts: [],
        writes: [{ text: '12345', bound: true }],
      },
      {
        cfg: { webkit: ['vaultDownload'], clipboard: 'no-write' },
        out: { err: 'Error: Clipboard not available' },
        posts: [],
        writes: [],
      },
    ];
    for (const { cfg, out, posts, writes } of cases) {
      const p = await open(cfg);
      assert.deepEqual(await copy(p, 12345), out, JSON.stringify(cfg));
      assert.deepEqual(await p.test(() => ({ posts: window.__test.posts, writes: window.__test.writes })), {
        posts,
        writes,
      });
      await p.page.close();
    }
  });

  test('webkit: vaultClipboard is looked for at each copy', async () => {
    const p = await open({ webkit: ['vaultDownload'], clipboard: 'stub' });
    await p.test(() => {
      window.webkit.messageHandlers.vaultClipboard = {
        postMessage: (message) => window.__test.posts.push({ name: 'late', message }),
      };
    });
    assert.deepEqual(await copy(p, 'x'), { ok: 'undefined' });
    assert.deepEqual(await p.test(() => ({ posts: window.__test.posts, writes: window.__test.writes })), {
      posts: [{ name: 'late', message: { text: 'x' } }],
      writes: [],
    });
    await p.page.close();
  });

  test('browser keeps the page clipboard; a host without a clipboard gets no override', async () => {
    const p = await open({ clipboard: 'stub' });
    assert.deepEqual(await copy(p, 7), { ok: 'page-write-done' });
    assert.deepEqual(await p.test(() => window.__test.writes), [{ text: 7, bound: true }]);
    await p.page.close();

    const q = await open({ shell: {}, clipboard: 'none' });
    assert.equal(await q.test(() => typeof navigator.clipboard), 'undefined');
    await q.page.click('#plain', { button: 'right' });
    await q.page.waitForFunction(() => window.__test.seen.some((e) => e.kind === 'contextmenu'));
    assert.deepEqual(await q.test(() => window.__test.seen.filter((e) => e.kind === 'contextmenu')), [
      { kind: 'contextmenu', prevented: true },
    ]);
    assert.deepEqual(q.pageErrors, []);
    await q.page.close();
  });
});

describe('webkit host', () => {
  test('saves post vaultDownload with the name, a media type and the exact text', async () => {
    const p = await open({ webkit: ['vaultDownload', 'vaultClipboard'] });
    const url = p.page.url();
    const posts = await offerEachSave(p, 'posts');
    SAVES.forEach((s, i) => {
      assert.equal(posts[i].name, 'vaultDownload');
      assert.deepEqual(Object.keys(posts[i].message), ['filename', 'mime', 'text']);
      assert.equal(posts[i].message.filename, nameOf(s), s.label);
      assert.equal(posts[i].message.mime, s.mime || 'text/plain', s.label);
      assert.ok(
        Buffer.from(posts[i].message.text, 'utf8').equals(Buffer.from(s.text, 'utf8')),
        `${s.label}: bytes differ`,
      );
    });
    await p.settle();
    assert.equal(p.page.url(), url);
    assert.equal(p.downloads.length, 0);
    assert.deepEqual(p.dovroLogs(), []);
    await p.page.close();
  });

  test('the file-choosing control is left to the web view', async () => {
    const p = await open({ webkit: ['vaultDownload'] });
    const chooser = p.page.waitForEvent('filechooser');
    await p.page.click('label[for="vault-decrypt-file"]');
    await chooser;
    assert.deepEqual(await p.test(() => window.__test.seen.map((e) => e.kind)), [
      'click',
      'file-input-click',
      'click',
    ]);
    await p.page.close();
  });
});

describe('browser host', () => {
  test('saves become real downloads through a passthrough link, with a warning', async () => {
    const p = await open({});
    for (const s of SAVES) {
      const downloaded = p.page.waitForEvent('download');
      await p.test((s) => window.__test.offerDownload(s.text, s.mime, s.download), s);
      const download = await downloaded;
      assert.equal(download.suggestedFilename(), nameOf(s), s.label);
      const bytes = await readFile(await download.path());
      assert.ok(bytes.equals(Buffer.from(s.text, 'utf8')), `${s.label}: bytes differ`);
    }
    await p.settle();
    assert.equal(p.downloads.length, SAVES.length);
    assert.deepEqual(
      p.dovroLogs(),
      SAVES.map(() => ({ type: 'warning', text: 'DOVRO: no native bridge; using default download' })),
    );
    assert.equal(
      await p.test(() => document.querySelectorAll('a[download]').length),
      1,
      'only the fixture link is left',
    );
    await p.page.close();
  });
});

describe('host detection', () => {
  // How a save goes shows the host: a command call, a posted message or the browser's download.
  const rows = [
    {
      label: 'shell global and vaultDownload',
      cfg: { shell: { save_vault_file: SAVED }, webkit: ['vaultDownload'] },
      host: 'shell',
    },
    {
      label: 'shell global without invoke',
      cfg: { shell: 'no-invoke', webkit: ['vaultDownload'] },
      host: 'webkit',
    },
    { label: 'only vaultClipboard', cfg: { webkit: ['vaultClipboard'] }, host: 'browser' },
    { label: 'webkit without handlers', cfg: { webkit: 'no-handlers' }, host: 'browser' },
    { label: 'webkit with no handler', cfg: { webkit: 'empty-handlers' }, host: 'browser' },
    { label: 'a shell global that appears after load', cfg: {}, late: true, host: 'browser' },
  ];
  for (const { label, cfg, late, host } of rows) {
    test(`${label}: ${host}`, async () => {
      const p = await open(cfg);
      if (late) {
        await p.test(() => {
          window.__DOVRO__ = {
            invoke: (name, args) => (window.__test.calls.push({ name, args }), Promise.resolve(null)),
          };
        });
      }
      const downloaded = host === 'browser' ? p.page.waitForEvent('download') : null;
      await p.test(() => window.__test.offerDownload('x', 'text/plain', 'a.txt'));
      if (host === 'shell') await p.page.waitForFunction(() => window.__test.calls.length === 1);
      if (host === 'webkit') await p.page.waitForFunction(() => window.__test.posts.length === 1);
      if (downloaded) await downloaded;
      await p.settle();
      const state = await p.test(() => ({
        calls: window.__test.calls.length,
        posts: window.__test.posts.length,
      }));
      assert.deepEqual(state, { calls: host === 'shell' ? 1 : 0, posts: host === 'webkit' ? 1 : 0 });
      assert.equal(p.downloads.length, host === 'browser' ? 1 : 0);
      assert.deepEqual(p.pageErrors, []);
      // The context menu is suppressed whatever the host.
      await p.page.click('#plain', { button: 'right' });
      await p.page.waitForFunction(() => window.__test.seen.some((e) => e.kind === 'contextmenu'));
      assert.deepEqual(await p.test(() => window.__test.seen.find((e) => e.kind === 'contextmenu')), {
        kind: 'contextmenu',
        prevented: true,
      });
      await p.page.close();
    });
  }
});
