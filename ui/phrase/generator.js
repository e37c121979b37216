// Four list words and two digits joined by hyphens: about 36.6 bits, and easy to type.
import { lib } from '../engine/sodium.js';
import { PASSPHRASE_WORDS } from './words.js';

export function generatePassphrase() {
  const sodium = lib();
  const words = [];
  for (let i = 0; i < 4; i++) {
    words.push(PASSPHRASE_WORDS[sodium.randombytes_uniform(PASSPHRASE_WORDS.length)]);
  }
  const digits = `${sodium.randombytes_uniform(10)}${sodium.randombytes_uniform(10)}`;
  return `${words.join('-')}-${digits}`;
}
