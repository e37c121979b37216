// The site's integrity record: the release's version, commit and the SHA-256 of every file under
// /chat/, as the JSON that /verify/record.json holds, and its Ed25519 signature (libsodium's
// crypto_sign, detached) over the record's exact bytes, as /verify/record.json.sig holds it
// (standard Base64 and a line break). The record is written once and never re-serialised: its
// bytes are what is signed and what a checker reads.
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import sodium from 'libsodium-wrappers-sumo';

import identity from '../../ui/identity.json' with { type: 'json' };

export const RECORD_NAME = 'record.json';
export const SIGNATURE_NAME = 'record.json.sig';
export const RECORD_FORMAT = 'dovro-site-record-1';
export const UNSIGNED = 'unsigned';

export const sha256Hex = (bytes) => createHash('sha256').update(bytes).digest('hex');

/**
 * The fingerprint people compare: the SHA-256 of the 32 key bytes, in 16 groups of four
 * hexadecimal digits.
 */
export function keyFingerprint(publicKey) {
  return sha256Hex(publicKey).match(/.{4}/g).join(' ');
}

/**
 * The published release key (the build setting DOVRO_SITE_PUBLIC_KEY, or the identity file's
 * sitePublicKey; empty: none) as its bytes, or null.
 */
export function publishedKey(text = process.env.DOVRO_SITE_PUBLIC_KEY || identity.sitePublicKey) {
  if (!text) return null;
  const key = Buffer.from(text, 'base64');
  if (key.length !== 32 || key.toString('base64') !== text) {
    throw new Error(`DOVRO_SITE_PUBLIC_KEY is not the Base64 of a 32-byte Ed25519 key: ${text}`);
  }
  return key;
}

/** Reads a release key file: one line, the Base64 of libsodium's 64-byte signing secret key. */
export async function readReleaseKey(file) {
  await sodium.ready;
  const text = (await readFile(file, 'utf8')).trim();
  const secretKey = Buffer.from(text, 'base64');
  if (secretKey.length !== sodium.crypto_sign_SECRETKEYBYTES || secretKey.toString('base64') !== text) {
    throw new Error(`${file} is not a release key (the Base64 of a 64-byte Ed25519 secret key)`);
  }
  const publicKey = sodium.crypto_sign_ed25519_sk_to_pk(secretKey);
  return { secretKey, publicKey: Buffer.from(publicKey) };
}

/** A new release key pair. */
export async function makeReleaseKey() {
  await sodium.ready;
  const { privateKey, publicKey } = sodium.crypto_sign_keypair();
  return { secretKey: Buffer.from(privateKey), publicKey: Buffer.from(publicKey) };
}

/**
 * @param {{ version: string, commit: string, site: string, files: [string, Buffer][],
 *   publicKey: Buffer | null }} release files as [path under the site, bytes], sorted by path
 * @returns {string} the record's text
 */
export function buildRecord({ version, commit, site, files, publicKey }) {
  const record = {
    format: RECORD_FORMAT,
    version,
    commit,
    site,
    signed_by: publicKey ? keyFingerprint(publicKey) : UNSIGNED,
    files: files.map(([name, bytes]) => ({ path: name, bytes: bytes.length, sha256: sha256Hex(bytes) })),
  };
  return `${JSON.stringify(record, null, 2)}\n`;
}

/** The signature file's text for `recordText`. */
export async function signRecord(recordText, secretKey) {
  await sodium.ready;
  const signature = sodium.crypto_sign_detached(Buffer.from(recordText, 'utf8'), secretKey);
  return `${Buffer.from(signature).toString('base64')}\n`;
}
