// Makes a release key for signing the site's integrity record:
//   node tools/page/site-key.mjs KEY_FILE
// writes the secret half to KEY_FILE (readable by its owner only; it must never enter the
// repository) and prints the public half and its fingerprint. The public half is published as the
// build setting DOVRO_SITE_PUBLIC_KEY (or sitePublicKey in ui/identity.json), from which the
// About panel, dovro(1), dovro-cli and the /verify page take it; the README says where else.
import { open } from 'node:fs/promises';
import { keyFingerprint, makeReleaseKey } from './site-record.mjs';

const file = process.argv[2];
if (!file || process.argv.length > 3) {
  console.error('usage: node tools/page/site-key.mjs KEY_FILE');
  process.exit(2);
}
const { secretKey, publicKey } = await makeReleaseKey();
// 'wx': an existing key is never overwritten.
const handle = await open(file, 'wx', 0o600).catch((error) => {
  console.error(`site-key: ${file}: ${error.code === 'EEXIST' ? 'exists already' : error.message}`);
  process.exit(1);
});
await handle.writeFile(`${secretKey.toString('base64')}\n`);
await handle.close();
console.log(`secret key written to ${file}`);
console.log(`public key:  ${publicKey.toString('base64')}`);
console.log(`fingerprint: ${keyFingerprint(publicKey)}`);
