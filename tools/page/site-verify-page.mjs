// /verify/index.html: the integrity record as a person reads it. The page is static text (no
// script); the machine-readable record and its signature stand beside it.
import { createHash } from 'node:crypto';

import { keyFingerprint, publishedKey, RECORD_NAME, SIGNATURE_NAME } from './site-record.mjs';

const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

const STYLE = `
body { max-width: 60rem; margin: 0 auto; padding: 24px 16px; font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; line-height: 1.6; color: #1a1d23; background: #ffffff; }
h1 { font-size: 1.4rem; } h2 { font-size: 1.1rem; margin-top: 1.6em; }
code, td.sum { font-family: ui-monospace, SFMono-Regular, Menlo, "DejaVu Sans Mono", monospace; font-size: 0.85rem; overflow-wrap: anywhere; }
td.sum { word-break: break-all; }
table { border-collapse: collapse; width: 100%; } th, td { text-align: left; vertical-align: top; padding: 6px 8px; border-bottom: 1px solid #e2e5ea; }
.unsigned { padding: 10px 12px; color: #b91c1c; background: rgba(220, 38, 38, 0.06); border: 1px solid rgba(220, 38, 38, 0.2); border-radius: 6px; }
a { color: #1a56db; } a:focus-visible { outline: 2px solid #1a56db; outline-offset: 2px; }
@media (max-width: 600px) {
  tr { display: grid; grid-template-columns: 1fr auto; column-gap: 12px; border-bottom: 1px solid #e2e5ea; padding: 6px 0; }
  th, td { border-bottom: 0; padding: 2px 0; }
  th.sum, td.sum { grid-column: 1 / -1; }
}
`.trim();

const styleHash = `sha256-${createHash('sha256').update(STYLE, 'utf8').digest('base64')}`;

/** The readable page for `record` (the parsed record.json). */
export function verifyPage(record, signed) {
  const rows = record.files
    .map(
      (f) =>
        `<tr role="row"><td role="cell" class="path"><code>/${escape(f.path)}</code></td><td role="cell">${f.bytes}</td><td role="cell" class="sum">${escape(f.sha256)}</td></tr>`,
    )
    .join('\n');
  const published = publishedKey();
  const compare = published
    ? `The release key this build of DOVRO publishes has the fingerprint<br><code>${escape(keyFingerprint(published))}</code><br>(the app's About panel, <code>man dovro</code> and <code>dovro-cli verify-site --help</code> show it too).`
    : 'Compare it with the fingerprint the people who run this site publish (their README, their package, the About panel of their app).';
  const signature = signed
    ? `<p>The record is signed (Ed25519, detached) by the release key with the fingerprint<br><code>${escape(record.signed_by)}</code>.<br>${compare} If the two differ, do not trust this page.</p>`
    : '<p class="unsigned"><strong>This record is unsigned.</strong> It was built without a release key: the sums below say what this site serves, but nothing vouches for them.</p>';
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src '${styleHash}'; img-src 'self'; base-uri 'none'; form-action 'none'">
<link rel="icon" type="image/png" sizes="256x256" href="../chat/icon-256.png">
<title>DOVRO ${escape(record.version)}: integrity record</title>
<style>${STYLE}</style>
</head>
<body>
<main>
<h1>DOVRO ${escape(record.version)}: integrity record of /chat/</h1>
<p>Version <code>${escape(record.version)}</code>, built from commit <code>${escape(record.commit)}</code>.</p>
${signature}
<h2>How to check this site</h2>
<p>Save the files of <a href="../chat/">/chat/</a> you want to check (at least <code>chat.js</code> and <code>sodium.js</code>), with <a href="${RECORD_NAME}">${RECORD_NAME}</a> and <a href="${SIGNATURE_NAME}">${SIGNATURE_NAME}</a>, and run <code>dovro-cli verify-site</code> on them: it checks the signature against the published key, then every file's SHA-256 against the record. Or compare the sums below by hand (<code>sha256sum chat.js sodium.js</code>).</p>
<h2>Files</h2>
<table role="table">
<thead><tr role="row"><th role="columnheader" scope="col">File</th><th role="columnheader" scope="col">Bytes</th><th role="columnheader" scope="col" class="sum">SHA-256</th></tr></thead>
<tbody>
${rows}
</tbody>
</table>
</main>
</body>
</html>
`;
}
