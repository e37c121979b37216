// Small summaries of repeated timings.

export function median(values) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function min(values) {
  return values.length ? Math.min(...values) : NaN;
}

export const nowEpochMs = () => performance.timeOrigin + performance.now();
