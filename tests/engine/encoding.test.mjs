import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { engine, seal, clone, failure } from './support.mjs';

const { utf8, fromUtf8, b64urlEncode, b64urlDecode, canonicalJSON, fileForm, buildAADV2, buildAADV1 } =
  engine;

const VECTORS = new URL('../vectors/', import.meta.url);

test('canonical JSON: every case of the shared table (RFC 8785 data among them) byte for byte', () => {
  const cases = JSON.parse(readFileSync(new URL('canonical.json', VECTORS), 'utf8'));
  const text = (c, field) => c[field] ?? readFileSync(new URL(c[`${field}_file`], VECTORS), 'utf8');
  assert.ok(cases.length > 6);
  for (const c of cases) {
    const expected = Buffer.from(text(c, 'output'), 'utf8');
    assert.deepEqual(Buffer.from(utf8(canonicalJSON(JSON.parse(text(c, 'input'))))), expected, c.name);
  }
});

test('canonical JSON: numbers from their value, strings as JSON.stringify, UTF-16 key order', () => {
  const cases = [
    ['{"a":4.0,"b":4e0,"c":40e-1}', '{"a":4,"b":4,"c":4}'],
    ['-0', '0'],
    ['1e21', '1e+21'],
    ['123456789012345680000', '123456789012345680000'],
    ['{"a":1,"B":2,"_":3}', '{"B":2,"_":3,"a":1}'],
    // Above U+FFFF sorts before U+E000..U+FFFF: UTF-16 order, not code point order.
    ['{"\\ud83d\\ude00":1,"\\uffff":2,"\\ue000":3}', '{"\u{1F600}":1,"\ue000":3,"\uffff":2}'],
    ['"\\ud800"', '"\\ud800"'],
    ['"\\u2028\\u2029\\u007f/\\u0001\\b\\f\\u001f"', '"\u2028\u2029\u007f/\\u0001\\b\\f\\u001f"'],
    ['{"k":[1,{"z":null,"y":[true,false]}]}', '{"k":[1,{"y":[true,false],"z":null}]}'],
    ['{"a":1,"a":2}', '{"a":2}'],
  ];
  for (const [json, expected] of cases) {
    assert.equal(canonicalJSON(JSON.parse(json)), expected, json);
  }
  assert.equal(canonicalJSON({ n: Infinity, m: NaN }), '{"m":null,"n":null}');
});

test('AADs are identical for records that differ only in order, spacing or number spelling', () => {
  const record = seal();
  const text = fileForm(record);
  const reordered = JSON.parse(text.replace('"opslimit": 1', '"opslimit": 1.0').replace(/\n\s*/g, ' '));
  const shuffled = Object.fromEntries(Object.entries(clone(record)).reverse());
  for (const variant of [reordered, shuffled]) {
    assert.deepEqual(buildAADV2(variant), buildAADV2(record));
  }
});

test('AAD binds every member but the ciphertexts, escaping texts as JSON does', () => {
  const record = seal({ mode: 'share' });
  record.version = 'q"b\\n\né';
  const aad = fromUtf8(buildAADV2(record));
  assert.match(aad, /"version":"q\\"b\\\\n\\né"/);
  assert.ok(Buffer.from(buildAADV2(record)).includes(Buffer.from([0xc3, 0xa9])));
  assert.deepEqual(Object.keys(JSON.parse(aad)), [
    'content',
    'created_at',
    'kdf',
    'mode',
    'schema',
    'version',
    'wrap',
  ]);
  assert.ok(aad.indexOf('"memlimit"') < aad.indexOf('"opslimit"'));
  assert.ok(!aad.includes(record.content.ciphertext) && !aad.includes(record.wrap.wrapped_key));

  const v1 = {
    schema: 'VASKEL-VAULT-V1',
    version: '1',
    created_at: 't',
    mode: 'self',
    kdf: { algorithm: 'argon2id', opslimit: 2, memlimit: 8388608, salt: 's' },
    aead: { algorithm: 'XChaCha20-Poly1305', nonce: 'n', ciphertext: 'c' },
    extra: 1,
  };
  assert.equal(
    fromUtf8(buildAADV1(v1)),
    '{"aead":{"algorithm":"XChaCha20-Poly1305","nonce":"n"},"created_at":"t","kdf":{"algorithm":"argon2id","memlimit":8388608,"opslimit":2,"salt":"s"},"mode":"self","schema":"VASKEL-VAULT-V1","version":"1"}',
  );
});

test('base64url: unpadded URL-safe encoding, strict decoding', () => {
  assert.equal(b64urlEncode(new Uint8Array(16)), 'A'.repeat(22));
  assert.equal(b64urlEncode(new Uint8Array([0xfb, 0xff, 0xbf])), '-_-_');
  assert.deepEqual(b64urlDecode('AA'), new Uint8Array(1));
  assert.deepEqual(b64urlDecode(''), new Uint8Array(0));
  assert.deepEqual(b64urlDecode('-_-_'), new Uint8Array([0xfb, 0xff, 0xbf]));
  for (const bad of [
    'A',
    'AB',
    'AAA=',
    'AA==',
    'AA AA',
    'AA\nAA',
    '+/AA',
    'AAB',
    'AAAA\u00c3',
    'AA\u0100A',
    'AAAAA',
  ]) {
    assert.ok(
      failure(() => b64urlDecode(bad)),
      JSON.stringify(bad),
    );
  }
  for (let n = 0; n < 40; n++) {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 37 + n) & 0xff);
    const text = b64urlEncode(bytes);
    assert.equal(text.length, Math.ceil((4 * n) / 3));
    assert.deepEqual(b64urlDecode(text), bytes);
  }
});

test('UTF-8: WHATWG encoding, strict decoding that drops one leading BOM', () => {
  assert.deepEqual(utf8('é\ud800'), new Uint8Array([0xc3, 0xa9, 0xef, 0xbf, 0xbd]));
  assert.equal(fromUtf8(new Uint8Array([0xef, 0xbb, 0xbf, 0x41])), 'A');
  assert.equal(fromUtf8(new Uint8Array([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf])), '\ufeff');
  for (const bad of [[0xc0, 0x80], [0xe2, 0x82], [0xed, 0xa0, 0x80], [0xf4, 0x90, 0x80, 0x80], [0xff]]) {
    assert.ok(
      failure(() => fromUtf8(new Uint8Array(bad))),
      bad.join(' '),
    );
  }
});

test('file form: two-space JSON in the record order, 22 lines for version 2, no final break', () => {
  const record = seal();
  const text = fileForm(record);
  const lines = text.split('\n');
  assert.equal(lines.length, 22);
  assert.ok(!text.endsWith('\n') && !text.includes('\r'));
  assert.equal(lines[1], '  "schema": "VASKEL-VAULT-V2",');
  assert.equal(lines[5], '  "kdf": {');
  assert.equal(lines[6], '    "algorithm": "argon2id",');
  assert.equal(lines[10], '  },');
  assert.equal(fileForm({}), '{}');
});
