// The page's host in the three it may find: the app's shell (a stubbed command bridge), a WebKit
// host (stubbed message handlers) and a plain browser (real downloads), asked as the panels ask
// it; and the host bridge script that runs beside the panels in each.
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

// Saved files: what the panels hand the host, by name and type.
const SAVES = [
  {
    label: 'vault file',
    filename: 'vault-2025-03-04_05-06-07-089.vault.json',
    mime: 'application/json',
    text: VAULT_TEXT,
  },
  {
    label: 'recovery sheet',
    filename: 'vault-recovery-2025-03-04_05-06-07-089.txt',
    mime: 'text/plain;charset=utf-8',
    text: SHEET_TEXT,
  },
  {
    label: 'leading byte-order mark, CRLF, no type',
    filename: 'bom.txt',
    mime: '',
    text: '\uFEFFfirst line\r\nsecond — ✓\r\n',
  },
];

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

// Hands each of SAVES to the host's saveFile in turn and returns what each resolved with (or
// the text it rejected with).
function saveEach(p, saves = SAVES) {
  return p.test(async (saves) => {
    const out = [];
    for (const { filename, mime, text } of saves) {
      out.push(
        await window.__test.host.saveFile({ filename, mime, text }).then(
          (name) => ({ name }),
          (err) => ({ err: String(err) }),
        ),
      );
    }
    return out;
  }, saves);
}

// Asks the host by name, as a panel does, and returns how the promise settled.
const ask = (p, method, ...args) =>
  p.test(
    ([method, args]) =>
      Promise.resolve(window.__test.host[method](...args)).then(
        (v) => ({ ok: v === undefined ? 'undefined' : v }),
        (e) => ({
          err: typeof e === 'string' ? e : e instanceof Error ? `${e.constructor.name}: ${e.message}` : e,
        }),
      ),
    [method, args],
  );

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

  test("nothing page-wide is replaced: object URLs, the clipboard write and download links stay the browser's", async () => {
    for (const cfg of [{ shell: { save_vault_file: SAVED }, clipboard: 'stub' }, { clipboard: 'stub' }]) {
      const p = await open(cfg);
      const kept = await p.test(() => ({
        objectUrl: URL.createObjectURL === window.__test.ownObjectUrl,
        writeText: navigator.clipboard.writeText === window.__test.ownWriteText,
      }));
      assert.deepEqual(kept, { objectUrl: true, writeText: true }, JSON.stringify(cfg));
      const downloaded = p.page.waitForEvent('download');
      await p.test(() => {
        document.getElementById('nested').href = URL.createObjectURL(new Blob(['nested ✓']));
      });
      await p.page.click('#innermost');
      assert.equal((await downloaded).suggestedFilename(), 'nested-name.txt');
      await p.settle();
      assert.deepEqual(await p.test(() => window.__test.calls), [], 'no command for a page link');
      await p.page.close();
    }
  });
});

describe('shell host', () => {
  test('saveFile calls save_vault_file with the name and the exact text, and says where it saved', async () => {
    const p = await open({ shell: { save_vault_file: SAVED } });
    const url = p.page.url();
    assert.deepEqual(
      await saveEach(p),
      SAVES.map(() => ({ name: 'x' })),
    );
    const calls = await p.test(() => window.__test.calls);
    SAVES.forEach((s, i) => {
      const { name, args, argc } = calls[i];
      assert.equal(name, 'save_vault_file', s.label);
      assert.equal(argc, 2);
      assert.deepEqual(Object.keys(args), ['payload']);
      assert.deepEqual(Object.keys(args.payload), ['filename', 'text'], `${s.label}: no mime is sent`);
      assert.equal(args.payload.filename, s.filename, s.label);
      assert.ok(
        Buffer.from(args.payload.text, 'utf8').equals(Buffer.from(s.text, 'utf8')),
        `${s.label}: bytes differ`,
      );
    });
    await p.settle();
    // The shell marks the vault kept once it has written the file: the page says nothing more.
    assert.deepEqual(await p.test(() => window.__test.keeping), []);
    assert.equal(p.page.url(), url);
    assert.equal(p.downloads.length, 0);
    assert.deepEqual(p.dovroLogs(), []);
    assert.deepEqual(p.pageErrors, []);
    await p.page.close();
  });

  test('save outcomes: a cancel or no answer saves nothing, a failure rejects with its text', async () => {
    const cases = [
      [{ resolve: { saved: false, path: null } }, { name: null }],
      [{ resolve: null }, { name: null }],
      [{ resolve: { saved: true, path: null } }, { name: 'a.txt' }],
      [{ resolve: { saved: true, path: '/home/u/' } }, { name: 'a.txt' }],
      [{ reject: 'write failed: disk full' }, { err: 'write failed: disk full' }],
    ];
    for (const [answer, outcome] of cases) {
      const p = await open({ shell: { save_vault_file: answer } });
      const [got] = await saveEach(p, [{ filename: 'a.txt', mime: 'text/plain', text: 'x' }]);
      assert.deepEqual(got, outcome, JSON.stringify(answer));
      assert.deepEqual(await p.test(() => window.__test.keeping), []);
      await p.page.close();
    }
  });

  test('pickFile asks pick_vault_file and gives back the text and name, nothing, or the failure', async () => {
    const failure = { message: 'read failed: Permission denied', kind: 'unreadable' };
    const cases = [
      [
        { resolve: { loaded: true, text: '{"v":"Grüße"}\n', filename: 'mine.vault.json' } },
        { ok: { text: '{"v":"Grüße"}\n', filename: 'mine.vault.json' } },
      ],
      [{ resolve: { loaded: true, text: '', filename: null } }, { ok: { text: '', filename: null } }],
      // Bytes that are no vault text (a picture, a PDF) come as they are, for the page to read.
      [
        { resolve: { loaded: true, text: null, data: 'iVBORw==', filename: 'sheet.png' } },
        { ok: { data: 'iVBORw==', filename: 'sheet.png' } },
      ],
      [{ resolve: { loaded: false, text: null, filename: null } }, { ok: null }],
      [{ resolve: null }, { ok: null }],
      // The failure's kind comes through as the native side names it, for the status to follow.
      [{ reject: failure }, { err: failure }],
    ];
    for (const [answer, outcome] of cases) {
      const p = await open({ shell: { pick_vault_file: answer } });
      assert.equal(await p.test(() => window.__test.host.picksFiles), true);
      assert.deepEqual(await ask(p, 'pickFile'), outcome, JSON.stringify(answer));
      assert.deepEqual(await p.test(() => window.__test.calls), [
        { name: 'pick_vault_file', args: undefined, argc: 1 },
      ]);
      await p.page.close();
    }
  });

  test("setUnkept tells the shell; deliverFile hands the shell the page's receiver", async () => {
    const p = await open({ shell: {} });
    assert.deepEqual(await ask(p, 'setUnkept', true), { ok: null });
    assert.deepEqual(await ask(p, 'setUnkept', 0), { ok: null });
    assert.deepEqual(await p.test(() => window.__test.keeping.map((c) => c.args)), [
      { unkept: true },
      { unkept: false },
    ]);
    const handed = await p.test(() => {
      const receive = () => {};
      window.__test.host.deliverFile(receive);
      return window.__test.receivers.length === 1 && window.__test.receivers[0] === receive;
    });
    assert.equal(handed, true);
    await p.page.close();
  });
});

describe('copying', () => {
  test('shell: copy_to_clipboard with the text form; its rejection reaches the page unchanged', async () => {
    const p = await open({ shell: {}, clipboard: 'stub' });
    assert.deepEqual(await ask(p, 'copyText', 12345), { ok: null });
    await p.test(
      () => (window.__test.answers.copy_to_clipboard = { reject: 'clipboard write failed: busy' }),
    );
    assert.deepEqual(await ask(p, 'copyText', 'ZMT-VAULT-V2.abc'), { err: 'clipboard write failed: busy' });
    const state = await p.test(() => ({ calls: window.__test.calls, writes: window.__test.writes }));
    assert.deepEqual(state.calls, [
      { name: 'copy_to_clipboard', args: { text: '12345' }, argc: 2 },
      { name: 'copy_to_clipboard', args: { text: 'ZMT-VAULT-V2.abc' }, argc: 2 },
    ]);
    assert.deepEqual(state.writes, []);
    await p.page.close();
  });

  test('webkit: vaultClipboard when offered, else the page clipboard', async () => {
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
      assert.deepEqual(await ask(p, 'copyText', 12345), out, JSON.stringify(cfg));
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
    assert.deepEqual(await ask(p, 'copyText', 'x'), { ok: 'undefined' });
    assert.deepEqual(await p.test(() => ({ posts: window.__test.posts, writes: window.__test.writes })), {
      posts: [{ name: 'late', message: { text: 'x' } }],
      writes: [],
    });
    await p.page.close();
  });

  test('browser: the page clipboard, or the reason there is none', async () => {
    const cases = [
      [{ clipboard: 'stub' }, { ok: 'page-write-done' }, [{ text: '7', bound: true }]],
      [
        { clipboard: 'stub', clipboardAnswer: 'reject' },
        { err: 'Error: denied by page' },
        [{ text: '7', bound: true }],
      ],
      // A write that throws instead of rejecting still ends as a failed copy for the panel.
      [
        { clipboard: 'stub', clipboardAnswer: 'throw' },
        { err: 'Error: no focus' },
        [{ text: '7', bound: true }],
      ],
      [{ clipboard: 'no-write' }, { err: 'Error: Clipboard API not available' }, []],
      [{ clipboard: 'none' }, { err: 'Error: Clipboard API not available' }, []],
    ];
    for (const [cfg, out, writes] of cases) {
      const p = await open(cfg);
      assert.deepEqual(await ask(p, 'copyText', 7), out, JSON.stringify(cfg));
      assert.deepEqual(await p.test(() => window.__test.writes), writes);
      await p.page.close();
    }
  });
});

describe('webkit host', () => {
  test('saveFile posts vaultDownload with the name, a media type and the exact text', async () => {
    const p = await open({ webkit: ['vaultDownload', 'vaultClipboard'] });
    const url = p.page.url();
    // This host never says whether, or where, it saved.
    assert.deepEqual(
      await saveEach(p),
      SAVES.map(() => ({ name: null })),
    );
    const posts = await p.test(() => window.__test.posts);
    SAVES.forEach((s, i) => {
      assert.equal(posts[i].name, 'vaultDownload');
      assert.deepEqual(Object.keys(posts[i].message), ['filename', 'mime', 'text']);
      assert.equal(posts[i].message.filename, s.filename, s.label);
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
});

describe('browser host', () => {
  test('saveFile becomes a real download, with a warning, and leaves no link behind', async () => {
    const p = await open({});
    for (const s of SAVES) {
      const downloaded = p.page.waitForEvent('download');
      assert.deepEqual(await saveEach(p, [s]), [{ name: null }]);
      const download = await downloaded;
      assert.equal(download.suggestedFilename(), s.filename, s.label);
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
  // How a save goes shows the host: a command call, a posted message or the browser's download;
  // only the shell picks files and delivers them.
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
    { label: 'a shell global that appears after start-up', cfg: {}, late: true, host: 'browser' },
    {
      label: 'the host bridge script loaded after parsing',
      cfg: { shell: {} },
      file: 'late.html',
      host: 'shell',
    },
  ];
  for (const { label, cfg, late, file, host } of rows) {
    test(`${label}: ${host}`, async () => {
      const p = await open(cfg, file);
      if (late) {
        await p.test(() => {
          window.__DOVRO__ = {
            invoke: (name, args) => (window.__test.calls.push({ name, args }), Promise.resolve(null)),
          };
        });
      }
      const downloaded = host === 'browser' ? p.page.waitForEvent('download') : null;
      await saveEach(p, [{ filename: 'a.txt', mime: 'text/plain', text: 'x' }]);
      if (downloaded) await downloaded;
      await p.settle();
      const state = await p.test(() => ({
        kind: window.__test.host.kind,
        picksFiles: window.__test.host.picksFiles,
        calls: window.__test.calls.length,
        posts: window.__test.posts.length,
      }));
      assert.deepEqual(state, {
        kind: host,
        picksFiles: host === 'shell',
        calls: host === 'shell' ? 1 : 0,
        posts: host === 'webkit' ? 1 : 0,
      });
      assert.equal(p.downloads.length, host === 'browser' ? 1 : 0);
      if (host !== 'shell') {
        // Nothing to pick with, nothing to deliver, no quit to guard: each answers at once.
        assert.deepEqual(await ask(p, 'pickFile'), { ok: null });
        assert.deepEqual(await ask(p, 'setUnkept', true), { ok: 'undefined' });
        assert.deepEqual(await ask(p, 'deliverFile', null), { ok: 'undefined' });
        assert.equal(await p.test(() => window.__test.calls.length), 0);
      }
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
