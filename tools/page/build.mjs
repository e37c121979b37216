// Builds the page files the shell embeds and serves, into build/page/ (or the folder given
// as the first argument). The vault logic and the host bridge are ES modules bundled into classic
// scripts; sodium.js is the pinned libsodium build wrapped as one classic script defining `sodium`.
import { build } from 'esbuild';
import { readFile, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import identity from '../../ui/identity.json' with { type: 'json' };
import { LOCK_PRESETS } from '../../ui/engine/constants.js';
import { SINGLE_FILE_NAME, SUM_FILE_NAME, buildSingleFile, sumLine } from './single-file.mjs';
import { BUNDLE_OPTIONS } from './bundle-options.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const outDir = path.resolve(process.argv[2] ?? path.join(root, 'build/page'));

// The host name the recovery sheet sends its reader to. A build setting, not a runtime one.
const siteHost = process.env.DOVRO_SITE_HOST ?? identity.siteHost;
if (!/^[a-z0-9.-]+(:[0-9]+)?$/i.test(siteHost)) {
  throw new Error(`DOVRO_SITE_HOST is not a host name: ${siteHost}`);
}

await mkdir(outDir, { recursive: true });

// Writes a file only when its content changed, so an unchanged page does not make the native
// build repack and relink the app on every start.
async function keep(name, content) {
  const file = path.join(outDir, name);
  const bytes = Buffer.from(content);
  const old = await readFile(file).catch(() => null);
  if (old === null || !old.equals(bytes)) await writeFile(file, bytes);
}

async function compile(name, options) {
  const result = await build({ ...BUNDLE_OPTIONS, ...options, outfile: path.join(outDir, name) });
  return result.outputFiles[0].text;
}

async function bundle(name, options) {
  const text = await compile(name, options);
  await keep(name, text);
  return text;
}

const chat = await bundle('chat.js', {
  entryPoints: [path.join(root, 'ui/panels/main.js')],
  define: { __DOVRO_SITE_HOST__: JSON.stringify(siteHost) },
});

const app = await bundle('app.js', { entryPoints: [path.join(root, 'ui/host/main.js')] });

// The crypto worker: a classic worker script (it loads sodium.js with importScripts), served from
// the page's own origin so the policy needs no blob: or data: script source for it.
await bundle('worker.js', { entryPoints: [path.join(root, 'ui/worker/entry.js')] });

// The PDF library (pdf.js) and its worker, two scripts the page asks for only when a PDF arrives.
// Its files come minified and carry the library's licence notice at their head. They are the
// library's build for older engines: its main build needs language features newer than the
// browsers people still run (Firefox ESR 140 lacks Map's getOrInsertComputed and Math.sumPrecise).
const pdfLicence = (
  await readFile(path.join(root, 'node_modules/pdfjs-dist/legacy/build/pdf.min.mjs'), 'utf8')
).match(/^\/\*\*[\s\S]*?\*\//)[0];
const PDF_OPTIONS = { target: 'es2022', minify: true, banner: { js: pdfLicence } };
const pdfLibrary = await bundle('pdf.js', {
  ...PDF_OPTIONS,
  entryPoints: [path.join(root, 'ui/pdf/library-entry.js')],
});
const pdfWorker = await bundle('pdf-worker.js', {
  ...PDF_OPTIONS,
  entryPoints: [path.join(root, 'ui/pdf/worker-entry.js')],
});

// libsodium's own loader probes for Node modules it never needs in the page.
const sodium = await bundle('sodium.js', {
  stdin: {
    contents: "export { default } from 'libsodium-wrappers-sumo';",
    resolveDir: root,
    loader: 'js',
  },
  globalName: 'sodium',
  footer: { js: 'sodium=sodium.default;' },
  external: ['node:fs', 'node:path', 'crypto', 'fs', 'path'],
});

// The document's meta copy of the policy is written from the same file the shell serves it from;
// the version and the preset hints come from where the engine reads them.
const policy = JSON.parse(await readFile(path.join(root, 'ui/policy.json'), 'utf8'));
const basePolicy = policy.directives.map(([name, sources]) => [name, ...sources].join(' ')).join('; ');
const fills = {
  __DOVRO_BASE_POLICY__: basePolicy,
  __DOVRO_VERSION__: identity.version,
  ...Object.fromEntries(
    Object.entries(LOCK_PRESETS).map(([key, preset]) => [
      `__DOVRO_PRESET_HINT_${key.toUpperCase()}__`,
      preset.hint,
    ]),
  ),
};
let html = await readFile(path.join(root, 'ui/index.html'), 'utf8');
for (const [marker, text] of Object.entries(fills)) {
  if (!html.includes(marker)) throw new Error(`index.html lacks the marker ${marker}`);
  html = html.replaceAll(marker, text);
}
await keep('index.html', html);
const styles = await readFile(path.join(root, 'ui/styles.css'), 'utf8');
await keep('styles.css', styles);

// The single file carries the worker's code without the library, which it already holds.
const worker = await compile('inline-worker.js', {
  entryPoints: [path.join(root, 'ui/worker/inline-entry.js')],
});
const single = buildSingleFile({
  html,
  styles,
  scripts: { app, sodium, chat },
  worker,
  pdf: { library: pdfLibrary, worker: pdfWorker },
  styleNonceMarker: policy.styleNonceMarker,
});
const sum = sumLine(single);
await keep(SINGLE_FILE_NAME, single);
await keep(SUM_FILE_NAME, sum);
console.log(`page built into ${path.relative(process.cwd(), outDir) || '.'}`);
console.log(`${SINGLE_FILE_NAME}: ${Buffer.byteLength(single)} bytes, SHA-256 ${sum.split(' ')[0]}`);
