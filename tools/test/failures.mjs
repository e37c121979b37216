// Sums up the failures in one suite's output for the end of scripts/test.sh, one line each: the
// test's name (with its groups), where it is, and the first line of what failed. It reads the
// formats the suites print: node's TAP, GoogleTest (directly or through ctest), sanitizer reports
// and compiler-style "file:line:col: error:" lines; a failure in none of them is shown by the last
// lines of the suite's output.
//   node tools/test/failures.mjs SUITE LOG
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// Enough to tell a few faults from a broken build; the log has the rest.
const MAX_LINES = 10;
// Terminal colour sequences: ESC [ ... m.
const COLOURS = new RegExp(`${String.fromCharCode(27)}\\[[0-9;]*m`, 'g');

// Node's assertion messages begin with a heading ("Expected values to be strictly equal:"); the
// line that says what differed is the one after it.
function firstLine(lines) {
  const text = lines.map((l) => l.trim()).filter(Boolean);
  if (text.length === 0) return '';
  if (text[0].endsWith(':') && text.length > 1) return `${text[0]} ${text[1]}`;
  return text[0];
}

function unquote(value) {
  const v = value.trim();
  if (v.startsWith("'") && v.endsWith("'")) return v.slice(1, -1).replaceAll("''", "'");
  if (v.startsWith('"') && v.endsWith('"')) {
    try {
      return JSON.parse(v);
    } catch {
      return v.slice(1, -1);
    }
  }
  return v;
}

const indentOf = (line) => line.length - line.trimStart().length;

// node --test: a "not ok" whose failure is its own (not only its subtests'), named with the
// "# Subtest:" groups it is in, with the error and location from its YAML block.
export function tapFailures(lines) {
  const found = [];
  const groups = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const subtest = /^(\s*)# Subtest: (.*)$/.exec(line);
    if (subtest) {
      const depth = subtest[1].length / 4;
      groups.length = depth;
      groups[depth] = subtest[2];
      continue;
    }
    const notOk = /^(\s*)not ok \d+ - (.*?)(?: # .*)?$/.exec(line);
    if (!notOk) continue;
    const depth = notOk[1].length / 4;
    const block = {};
    let j = i + 1;
    if (lines[j]?.trim() === '---') {
      const keyIndent = notOk[1].length + 2;
      for (j++; j < lines.length && lines[j].trim() !== '...'; j++) {
        const entry = /^(\s*)([A-Za-z_]+):(?: (.*))?$/.exec(lines[j]);
        if (!entry || entry[1].length !== keyIndent) continue;
        const [, , key, value = ''] = entry;
        if (value.startsWith('|')) {
          const body = [];
          while (j + 1 < lines.length && (lines[j + 1].trim() === '' || indentOf(lines[j + 1]) > keyIndent)) {
            body.push(lines[++j]);
          }
          block[key] = body;
        } else {
          block[key] = [unquote(value)];
        }
      }
    }
    if (block.failureType?.[0] === 'subtestsFailed') continue;
    const name = [...groups.slice(0, depth).filter(Boolean), notOk[2]].join(' > ');
    const location = block.location ? path.basename(block.location[0]).replace(/:\d+$/, '') : '';
    found.push({ name, location, message: firstLine(block.error ?? []) });
  }
  return found;
}

// GoogleTest's own lines, also as ctest passes them on: the first failure inside a test's
// "[ RUN ]" ... "[ FAILED ]" (or a ctest line that failed, for a test that crashed before it
// could say so), with the sanitizers' reports counted as failures.
export function gtestFailures(lines) {
  const found = new Map();
  let current = null;
  const open = (name) => {
    current = found.get(name) ?? { name, location: '', message: '', failed: false };
    found.set(name, current);
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const ctest = /^\s*\d+\/\d+ Test\s+#\d+: (\S+) \.+\s*(.*\*\*\*.*?)\s+[\d.]+ sec$/.exec(line);
    if (ctest) {
      open(ctest[1]);
      current.failed = true;
      current.status = ctest[2].replace(/\*+/g, ' ').replace(/\s+/g, ' ').replace(/:$/, '').trim();
      continue;
    }
    if (/^\s*\d+\/\d+ Test\s+#\d+: /.test(line)) {
      current = null;
      continue;
    }
    const run = /^\[ RUN {6}\] (\S+)/.exec(line);
    if (run) {
      if (!current || current.name !== run[1]) open(run[1]);
      continue;
    }
    const failed = /^\[ {2}FAILED {2}\] (\S+) \(/.exec(line);
    if (failed) {
      open(failed[1]);
      current.failed = true;
      continue;
    }
    if (!current || current.message) continue;
    const assertion = /^(.*?):(\d+): Failure$/.exec(line);
    if (assertion) {
      current.location = `${path.basename(assertion[1])}:${assertion[2]}`;
      // "Expected equality of these values:" and the values, up to the test's next line.
      const body = [];
      for (let k = i + 1; k < lines.length && body.length < 5; k++) {
        if (!lines[k].trim() || lines[k].startsWith('[')) break;
        body.push(lines[k].trim());
      }
      current.message = body.join(' ');
      continue;
    }
    const sanitizer =
      /(?:ERROR|WARNING): (\w+Sanitizer: .*)$/.exec(line) ?? /runtime error: (.*)$/.exec(line);
    if (sanitizer) current.message = sanitizer[1].trim();
  }
  return [...found.values()]
    .filter((f) => f.failed)
    .map(({ name, location, message, status }) => ({ name, location, message: message || status || '' }));
}

// Compilers, clang-tidy and the like: "file:line:col: error: what".
export function compilerFailures(lines) {
  const found = [];
  for (const line of lines) {
    const m = /^(\S+?):(\d+):(?:\d+:)? (?:fatal )?error: (.*)$/.exec(line);
    if (m) found.push({ name: '', location: `${path.basename(m[1])}:${m[2]}`, message: m[3].trim() });
  }
  return found;
}

export function failureLines(suite, text) {
  // Colours (clang-tidy's --use-color, say) are dropped before the lines are read.
  const lines = text
    .replace(COLOURS, '')
    .split('\n')
    .map((l) => l.replace(/\r$/, ''));
  let found = tapFailures(lines);
  if (found.length === 0) found = gtestFailures(lines);
  if (found.length === 0) found = compilerFailures(lines);
  const out = found.slice(0, MAX_LINES).map(({ name, location, message }) => {
    const where = [name, location && `(${location})`].filter(Boolean).join(' ');
    return `${suite}: ${[where, message].filter(Boolean).join(': ')}`;
  });
  if (found.length > MAX_LINES) out.push(`${suite}: ... and ${found.length - MAX_LINES} more`);
  if (out.length === 0) {
    const last = lines.filter((l) => l.trim() && !l.startsWith('=== ')).slice(-3);
    for (const l of last) out.push(`${suite}: ${l.trim()}`);
    if (out.length === 0) out.push(`${suite}: failed without any output`);
  }
  return out;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [suite, log] = process.argv.slice(2);
  if (!suite || !log) {
    console.error('usage: node tools/test/failures.mjs SUITE LOG');
    process.exit(2);
  }
  console.log(failureLines(suite, fs.readFileSync(log, 'utf8')).join('\n'));
}
