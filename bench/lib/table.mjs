// Plain-text tables for the terminal.

export function formatTable(title, header, rows) {
  const cells = [header, ...rows].map((row) => row.map((c) => String(c ?? '')));
  const widths = header.map((_, i) => Math.max(...cells.map((row) => row[i].length)));
  // Text in the first column reads left to right; figures line up on the right.
  const line = (row) => row.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  const rule = widths.map((w) => '-'.repeat(w)).join('  ');
  return [`== ${title}`, line(cells[0]), rule, ...cells.slice(1).map(line), ''].join('\n');
}

export const ms = (v) => (Number.isFinite(v) ? v.toFixed(v < 10 ? 2 : 0) : 'n/a');
export const mib = (v) => (Number.isFinite(v) ? v.toFixed(1) : 'n/a');
export const ratio = (v) => (Number.isFinite(v) ? `${v.toFixed(2)}x` : 'n/a');
export const verdict = (ok) => (ok ? 'met' : 'NOT met');
