// Associated data: the canonical JSON of every member of a record except the ciphertexts
// themselves. Never stored; both sides compute it from the record.
import { canonicalJSON, member } from './json.js';
import { utf8 } from './text.js';

function kdfPart(record) {
  const kdf = member(record, 'kdf');
  return {
    algorithm: member(kdf, 'algorithm'),
    memlimit: member(kdf, 'memlimit'),
    opslimit: member(kdf, 'opslimit'),
    salt: member(kdf, 'salt'),
  };
}

function aeadPart(section) {
  return { algorithm: member(section, 'algorithm'), nonce: member(section, 'nonce') };
}

function common(record) {
  return {
    created_at: member(record, 'created_at'),
    kdf: kdfPart(record),
    mode: member(record, 'mode'),
    schema: member(record, 'schema'),
    version: member(record, 'version'),
  };
}

export function buildAADV2(record) {
  return utf8(
    canonicalJSON({
      ...common(record),
      content: aeadPart(member(record, 'content')),
      wrap: aeadPart(member(record, 'wrap')),
    }),
  );
}

export function buildAADV1(record) {
  return utf8(canonicalJSON({ ...common(record), aead: aeadPart(member(record, 'aead')) }));
}
