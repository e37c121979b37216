// The page's start-up milestones, for the shell's opt-in start-up trace (the benchmark reads it):
// the shell runs this expression in the page once the page has loaded, and it answers when the page
// has marked "ready" (or after a minute) with one "phase<TAB>epoch ms" line per milestone.
// Observers read the buffered entries, so nothing polls while the page starts. The page's time
// origin is when its web process began the navigation. It is not one of the page's served files:
// the shell compiles it in from here (src/gtk/startup_marks_script.h.in).
(async () => {
  const at = (t) => (performance.timeOrigin + t).toFixed(1);
  const lines = [`web-process-ready\t${at(0)}`];
  const nav = performance.getEntriesByType('navigation')[0];
  if (nav) {
    lines.push(`document-received\t${at(nav.responseEnd)}`);
    lines.push(`dom-content-loaded\t${at(nav.domContentLoadedEventStart)}`);
  }
  const seen = (type, name) =>
    new Promise((resolve) => {
      const found = () => performance.getEntriesByType(type).find((e) => e.name === name);
      if (found()) return resolve(found());
      const observer = new PerformanceObserver(() => {
        if (found()) {
          observer.disconnect();
          resolve(found());
        }
      });
      observer.observe({ type, buffered: true });
      setTimeout(() => {
        observer.disconnect();
        resolve(found());
      }, 60000);
    });
  const paintTypes = PerformanceObserver.supportedEntryTypes ?? [];
  const paint = paintTypes.includes('paint') ? await seen('paint', 'first-contentful-paint') : undefined;
  if (paint) lines.push(`first-paint\t${at(paint.startTime)}`);
  await seen('mark', 'ready');
  for (const mark of performance.getEntriesByType('mark')) lines.push(`${mark.name}\t${at(mark.startTime)}`);
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  lines.push(`ready-frame\t${(performance.timeOrigin + performance.now()).toFixed(1)}`);
  return lines.join('\n');
})();
