// Drives the real window (WebKitGTK under Xvfb) through WebKitWebDriver: the page comes from the
// app's own scheme and the content policy the shell sends is the one the web view enforces.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './webdriver.mjs';
import { HANG_GUARD_MS } from '../support/hang-guard.mjs';
import { keysHandled, mainWindow } from './desktop.mjs';
import { launchForFile } from './launch.mjs';
import { shellCaughtUp } from './pending-command.mjs';

const app = launchForFile();

test('the window shows the page from the asset scheme, titled and sized as set', async () => {
  assert.equal(await app.session.get('/url'), 'dovro://localhost/index.html');
  assert.equal(await app.session.get('/title'), 'DOVRO — Halvane Encryption Vault');

  const rect = await app.session.get('/window/rect');
  assert.deepEqual([rect.width, rect.height], [1100, 820]);
  // Centred on the 1280 x 900 screen (there is no window manager to move it).
  assert.deepEqual([rect.x, rect.y], [90, 40]);

  const { x } = app;
  const id = mainWindow(x);
  assert.ok(id, 'a visible window titled DOVRO');
  // The window system got the app's icon (GDK silently drops icons too big for one request).
  assert.match(x('xprop', '-id', id, '_NET_WM_ICON'), /Icon \(128 x 128\)/);
});

test('the nonce-bearing style applies and a style without the nonce does not', async () => {
  const result = await app.session.execute(`
    const style = document.querySelector('style[nonce]');
    const out = { nonce: style.nonce, rules: style.sheet ? style.sheet.cssRules.length : -1 };
    // Find a class rule of the element that changes some property from its default, then see
    // that an element with that class gets the same computed value as a reference element given
    // the value directly (scripts may set element.style under the policy; var() resolves alike).
    const probeValue = (setup) => {
      const el = document.createElement('div');
      setup(el);
      document.body.appendChild(el);
      return { el, style: getComputedStyle(el) };
    };
    outer: for (const rule of style.sheet ? style.sheet.cssRules : []) {
      if (!/^\\.[\\w-]+$/.test(rule.selectorText || '')) continue;
      for (let i = 0; i < rule.style.length; i++) {
        const property = rule.style[i];
        const value = rule.style.getPropertyValue(property);
        const plain = probeValue(() => {});
        const ref = probeValue((el) => el.style.setProperty(property, value));
        const styled = probeValue((el) => (el.className = rule.selectorText.slice(1)));
        const wanted = ref.style.getPropertyValue(property);
        const differs = wanted !== plain.style.getPropertyValue(property);
        const got = styled.style.getPropertyValue(property);
        for (const p of [plain, ref, styled]) p.el.remove();
        if (!differs) continue;
        out.applied = got === wanted;
        out.checked = rule.selectorText + ' ' + property;
        break outer;
      }
    }
    // The served header carries a nonce, so its 'unsafe-inline' no longer covers this one.
    const probe = document.createElement('div');
    probe.className = 'dovro-window-probe';
    document.body.appendChild(probe);
    const bare = document.createElement('style');
    bare.textContent = '.dovro-window-probe { visibility: hidden; }';
    document.head.appendChild(bare);
    out.bareApplied = getComputedStyle(probe).visibility === 'hidden';
    probe.remove();
    bare.remove();
    return out;`);

  assert.match(result.nonce, /^[0-9]{1,20}$/, 'the marker was replaced by a decimal nonce');
  assert.ok(result.rules > 0, 'the style element was parsed');
  assert.equal(result.applied, true, `its rules take effect (${result.checked})`);
  assert.equal(result.bareApplied, false, 'an inline style without the nonce is refused');
});

test('an inline script added to the document does not run', async () => {
  const result = await app.session.post('/execute/async', {
    script: `
      const done = arguments[arguments.length - 1];
      window.__dovroInlineRan = false;
      // A style refused by the test before may still report late: wait for the script's own.
      document.addEventListener('securitypolicyviolation', (e) => {
        if (e.violatedDirective.startsWith('script-src')) {
          done({ ran: window.__dovroInlineRan, directive: e.violatedDirective });
        }
      });
      const script = document.createElement('script');
      script.textContent = 'window.__dovroInlineRan = true;';
      document.body.appendChild(script);
      setTimeout(() => done({ ran: window.__dovroInlineRan, directive: null }), ${HANG_GUARD_MS});`,
    args: [],
  });
  assert.equal(result.ran, false);
  assert.match(result.directive ?? '', /^script-src/);
});

test('the scheme answers with types, a fresh nonce per document and the document for strays', async () => {
  const result = await app.session.post('/execute/async', {
    script: `
      const done = arguments[arguments.length - 1];
      const head = async (path) => {
        const r = await fetch(path);
        const text = await r.text();
        return { status: r.status, type: r.headers.get('content-type'),
                 policy: r.headers.get('content-security-policy'),
                 nonce: (text.match(/<style nonce="([0-9]+)"/) || [])[1] };
      };
      Promise.all(['./app.js', './styles.css', './', './no-such-file', './worker.js', './pdf-worker.js'].map(head))
        .then((list) => done({ list, current: document.querySelector('style[nonce]').nonce }),
              (e) => done({ error: String(e) }));`,
    args: [],
  });
  assert.equal(result.error, undefined);
  const [script, css, root, stray, ...workers] = result.list;
  assert.deepEqual([script.status, script.type, script.policy], [200, 'text/javascript', null]);
  // A worker runs under the policy of its own response, so the crypto worker and the PDF reader's
  // bring one: the page's fallback and script sources, nothing else (the seal and pick tests show
  // they still work).
  for (const worker of workers) {
    assert.deepEqual(
      [worker.status, worker.type, worker.policy],
      [200, 'text/javascript', "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'"],
    );
  }
  assert.deepEqual([css.status, css.type], [200, 'text/css']);
  for (const doc of [root, stray]) {
    assert.equal(doc.status, 200);
    assert.equal(doc.type, 'text/html');
    assert.ok(doc.policy.includes(`'nonce-${doc.nonce}'`), 'header and document share the nonce');
    // One hash per script file: the page's three, the crypto worker's and the PDF reader's two.
    assert.equal((doc.policy.match(/'sha256-[A-Za-z0-9+/]{43}='/g) || []).length, 6);
  }
  assert.notEqual(root.nonce, stray.nonce);
  assert.notEqual(root.nonce, result.current);
});

test('the web view does not leave the page for another location', async () => {
  // about:blank is a location the engine itself would allow; the shell must refuse it (as it
  // refuses a dropped file's location or any web address).
  // A refused navigation leaves no trace to wait for, so the test proves the shell has decided:
  // the navigation's question reaches the shell once its task has run (two turns later), ahead of
  // a bridge call made then, which the shell answers only after its decision. An accepted
  // navigation would have fired beforeunload by that answer.
  await app.session.execute(`
    window.__dovroStayed = true;
    window.__dovroLeaving = false;
    addEventListener('beforeunload', () => { window.__dovroLeaving = true; });
    location.href = 'about:blank';
    return new Promise((turned) => setTimeout(() => setTimeout(turned, 0), 0));`);
  await shellCaughtUp(app.session);
  assert.equal(await app.session.get('/url'), 'dovro://localhost/index.html');
  assert.deepEqual(
    await app.session.execute('return [window.__dovroStayed === true, window.__dovroLeaving]'),
    [true, false],
  );
});

test('the Edit shortcuts act on the focused field of the page', async () => {
  const { x } = app;
  await app.session.execute(`
    const field = document.createElement('textarea');
    field.id = 'dovro-edit-probe';
    field.value = 'sealed text';
    document.body.appendChild(field);
    field.focus();`);
  const value = () => app.session.execute(`return document.getElementById('dovro-edit-probe').value`);
  const id = mainWindow(x);
  // No window manager: keys go to the window under the pointer.
  x('xdotool', 'mousemove', '--sync', '--window', id, '5', '5');
  // Keys sent before the window takes input are lost.
  await keysHandled(x, id, 'the window');

  x('xdotool', 'key', 'ctrl+a', 'ctrl+x');
  await waitFor(async () => (await value()) === '', 5000, 'Cut to empty the field');
  assert.equal(x('xclip', '-selection', 'clipboard', '-o'), 'sealed text');

  x('xdotool', 'key', 'ctrl+v');
  await waitFor(async () => (await value()) === 'sealed text', 5000, 'Paste to refill the field');
});
