// The site's integrity record against what the server really sends: copies of the served files
// saved the way a person would (over HTTP from the running server) check out with dovro-cli
// verify-site and the release key; a changed file, a changed record, a wrong key, a missing
// signature or a file slipped in beside the release each fail, with open's exit statuses.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { cli } from '../cli/support.mjs';
import { buildSite } from '../../tools/page/site.mjs';
import { keyFingerprint } from '../../tools/page/site-record.mjs';
import { serveSite } from './server.mjs';
import { buildSignedSite, copySite, removeDir, ROOT, throwawayKey } from './harness.mjs';

let site;
let server;
let key;
let record;
before(async () => {
  site = await buildSignedSite();
  server = await serveSite(site.siteDir);
  key = site.key.publicKey.toString('base64');
  record = JSON.parse(await (await fetch(`${server.url}verify/record.json`)).text());
});
after(async () => {
  await server?.close();
  await removeDir(site?.dir);
});

/** Saves what the server sends for `names` (paths under the site) into a new folder. */
async function saveFromServer(names) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-saved-'));
  for (const name of names) {
    const response = await fetch(new URL(name, server.url));
    assert.equal(response.status, 200, name);
    await writeFile(path.join(dir, path.basename(name)), Buffer.from(await response.arrayBuffer()));
  }
  return dir;
}

const SIGNED = ['verify/record.json', 'verify/record.json.sig'];

describe('the record and what is served', () => {
  test('the record names every file under chat/ with the sums of the served bytes', async () => {
    const served = (await readdir(path.join(site.siteDir, 'chat'))).map((name) => `chat/${name}`).sort();
    assert.deepEqual(
      record.files.map((f) => f.path),
      served,
    );
    assert.ok(served.includes('chat/chat.js') && served.includes('chat/sodium.js'));
    assert.equal(record.signed_by, keyFingerprint(site.key.publicKey));
    // The readable page shows the same sums and the key's fingerprint.
    const page = await (await fetch(`${server.url}verify/`)).text();
    for (const file of record.files) assert.ok(page.includes(file.sha256), file.path);
    assert.ok(page.includes(record.signed_by));

    const dir = await saveFromServer([...served, ...SIGNED]);
    try {
      const run = cli(['verify-site', '--key', key, dir]);
      assert.equal(run.status, 0, run.stderr);
      const out = run.stdout.toString();
      assert.ok(out.includes(`signed by the release key ${record.signed_by}`), out);
      for (const name of served) assert.match(out, new RegExp(`^OK +${name}$`, 'm'));
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  });

  test('the two files the sheet names, saved beside other downloads, or named one by one', async () => {
    const dir = await saveFromServer(['chat/chat.js', 'chat/sodium.js', ...SIGNED]);
    try {
      await writeFile(path.join(dir, 'holiday.jpg'), 'not part of any site');
      const folder = cli(['verify-site', '--key', key, dir]);
      assert.equal(folder.status, 0, folder.stderr);
      assert.match(folder.stdout.toString(), /^OK +chat\/chat\.js\nOK +chat\/sodium\.js\n/m);
      const named = cli([
        'verify-site',
        `--key=${key}`,
        ...['chat.js', ...SIGNED.map((n) => path.basename(n))].map((n) => path.join(dir, n)),
      ]);
      assert.equal(named.status, 0, named.stderr);
      // A file named on the command line that the record does not know is not vouched for.
      const stranger = cli([
        'verify-site',
        '--key',
        key,
        path.join(dir, 'holiday.jpg'),
        ...SIGNED.map((n) => path.join(dir, path.basename(n))),
      ]);
      assert.equal(stranger.status, 1);
      assert.match(stranger.error, /holiday\.jpg is not a file the record names/);
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  });
});

describe('what fails the check', () => {
  // Each case changes a copy of the whole site, then checks it as a deployer would.
  const cases = [
    {
      name: 'a changed file',
      change: async (dir) => {
        const file = path.join(dir, 'chat/chat.js');
        await writeFile(file, `${await readFile(file, 'utf8')}\n// one more line`);
      },
      status: 1,
      stdout: /^FAILED +chat\/chat\.js \(its size or SHA-256 differs from the record's\)$/m,
      error: /^1 of 15 files do not match the signed record$/,
    },
    {
      name: 'a file slipped in beside the release',
      change: (dir) => writeFile(path.join(dir, 'chat/extra.js'), 'fetch("https://elsewhere.example/")'),
      status: 1,
      stdout: /^FAILED +chat\/extra\.js \(not in the record\)$/m,
      error: /do not match the signed record/,
    },
    {
      name: 'a missing file',
      change: (dir) => rm(path.join(dir, 'chat/sodium.js')),
      status: 1,
      stdout: /^FAILED +chat\/sodium\.js \(missing from the site\)$/m,
      error: /do not match the signed record/,
    },
    {
      name: 'a changed record (a file changed and its sum with it)',
      change: async (dir) => {
        const file = path.join(dir, 'chat/chat.js');
        const changed = `${await readFile(file, 'utf8')}\n// one more line`;
        await writeFile(file, changed);
        const recordFile = path.join(dir, 'verify/record.json');
        const text = await readFile(recordFile, 'utf8');
        const entry = JSON.parse(text).files.find((f) => f.path === 'chat/chat.js');
        const sum = execFileSync('sha256sum', [file], { encoding: 'utf8' }).split(' ')[0];
        await writeFile(
          recordFile,
          text
            .replace(entry.sha256, sum)
            .replace(`"bytes": ${entry.bytes},`, `"bytes": ${Buffer.byteLength(changed)},`),
        );
      },
      status: 1,
      error:
        /^the record's signature does not match the release key .*: the record or its signature was changed, or another key signed it$/,
    },
    {
      name: 'a changed record (one byte of white space)',
      change: async (dir) => {
        const recordFile = path.join(dir, 'verify/record.json');
        await writeFile(recordFile, `${await readFile(recordFile, 'utf8')} `);
      },
      status: 1,
      error: /signature does not match/,
    },
    {
      name: 'a changed signature',
      change: async (dir) => {
        const file = path.join(dir, 'verify/record.json.sig');
        const text = await readFile(file, 'utf8');
        await writeFile(file, (text[0] === 'A' ? 'B' : 'A') + text.slice(1));
      },
      status: 1,
      error: /signature does not match/,
    },
    {
      name: 'no signature',
      change: (dir) => rm(path.join(dir, 'verify/record.json.sig')),
      status: 1,
      error: /^the record is not signed \(no record\.json\.sig beside it\): nothing vouches for it$/,
    },
    {
      name: 'a wrong key',
      key: async () => (await throwawayKey(site.dir)).publicKey.toString('base64'),
      status: 1,
      error: /signature does not match the release key/,
    },
    {
      name: 'no key at all (this build publishes none)',
      key: () => null,
      status: 2,
      error: /^this build of dovro-cli publishes no release key: give the site's public key with --key$/,
    },
    {
      name: 'a key that is not one',
      key: () => 'c2hvcnQ=',
      status: 2,
      error: /^--key takes the Base64 of a 32-byte Ed25519 public key$/,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const dir = await copySite(site.siteDir);
      try {
        await c.change?.(dir);
        const given = c.key ? await c.key() : key;
        const run = cli(['verify-site', ...(given ? ['--key', given] : []), dir]);
        assert.equal(run.status, c.status, run.stderr);
        if (c.stdout) assert.match(run.stdout.toString(), c.stdout);
        assert.match(run.error, c.error);
      } finally {
        await removeDir(dir);
      }
    });
  }

  test('an unsigned build: marked so in the record and on the page, and refused by the check', async () => {
    const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-unsigned-'));
    try {
      await buildSite(path.join(site.dir, 'page'), dir, { commit: 'test-commit' });
      const unsigned = JSON.parse(await readFile(path.join(dir, 'verify/record.json'), 'utf8'));
      assert.equal(unsigned.signed_by, 'unsigned');
      assert.match(await readFile(path.join(dir, 'verify/index.html'), 'utf8'), /This record is unsigned\./);
      const run = cli(['verify-site', '--key', key, dir]);
      assert.equal(run.status, 1);
      assert.match(run.error, /the record is not signed/);
    } finally {
      await removeDir(dir);
    }
  });
});

test('/verify shows the key the build publishes (DOVRO_SITE_PUBLIC_KEY) beside the signing key', async () => {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-published-'));
  const saved = process.env.DOVRO_SITE_PUBLIC_KEY;
  try {
    process.env.DOVRO_SITE_PUBLIC_KEY = key;
    await buildSite(path.join(site.dir, 'page'), dir, { keyFile: site.key.file, commit: 'test-commit' });
    const page = await readFile(path.join(dir, 'verify/index.html'), 'utf8');
    assert.match(
      page,
      new RegExp(`this build of DOVRO publishes has the fingerprint<br><code>${record.signed_by}</code>`),
    );
    process.env.DOVRO_SITE_PUBLIC_KEY = 'not a key';
    await assert.rejects(
      buildSite(path.join(site.dir, 'page'), dir, { keyFile: site.key.file }),
      /DOVRO_SITE_PUBLIC_KEY is not/,
    );
  } finally {
    if (saved === undefined) delete process.env.DOVRO_SITE_PUBLIC_KEY;
    else process.env.DOVRO_SITE_PUBLIC_KEY = saved;
    await removeDir(dir);
  }
});

test('the build setting: CMake takes the published key and gives the fingerprint the site shows', async () => {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'dovro-site-key-'));
  try {
    const script = path.join(dir, 'print.cmake');
    await writeFile(
      script,
      `include(${path.join(ROOT, 'tools/site/site_key.cmake')})\n` +
        'dovro_site_key("${KEY}")\nmessage("fingerprint=[${DOVRO_SITE_KEY_FINGERPRINT}]")\n',
    );
    const env = { ...process.env };
    delete env.DOVRO_SITE_PUBLIC_KEY;
    // message() writes to standard error; a fatal error makes the exit status non-zero.
    const configure = (k) =>
      spawnSync('cmake', [`-DKEY=${k}`, '-P', script], { cwd: dir, env, encoding: 'utf8' });
    const fingerprint = (k) => {
      const run = configure(k);
      assert.equal(run.status, 0, run.stderr);
      return /fingerprint=\[(.*)\]/.exec(run.stderr)?.[1];
    };
    assert.equal(fingerprint(key), keyFingerprint(site.key.publicKey));
    assert.equal(fingerprint(''), '', 'none published by default');
    // One bit too many in the last character, a short key, a secret key's length.
    for (const bad of [`${key.slice(0, 42)}Z=`, 'c2hvcnQ=', Buffer.alloc(64, 7).toString('base64')]) {
      const run = configure(bad);
      assert.notEqual(run.status, 0, bad);
      assert.match(run.stderr, /is not the Base64 of a 32-byte Ed25519 key/, bad);
    }
  } finally {
    await removeDir(dir);
  }
});
