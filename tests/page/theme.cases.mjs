// Light and dark looks: the page follows the desktop's colour preference. The dark palette keeps
// text and control edges at WCAG AA contrast, measured on the colours Chromium really computes;
// the light look keeps its tokens. Screenshots of both land in build/screenshots/ to look at.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

const SHOTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/screenshots');

// Shows every state that has its own colours at once: both panels, both results, each status
// kind, the hints, the badge kinds and a disabled and an enabled submit.
async function showEveryState(page) {
  await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    $('app-panel-open').classList.remove('app-panel-hidden');
    for (const id of ['vault-encrypt-result', 'vault-decrypt-result']) $(id).classList.remove('vault-hidden');
    $('vault-encrypt-result-json').textContent = '{\n  "schema": "VASKEL-VAULT-V2"\n}';
    $('vault-decrypt-result-text').textContent = 'the message';
    $('vault-decrypt-result-meta').textContent = 'Mode: your own note';
    $('vault-encrypt-status').textContent = 'Locked!';
    $('vault-encrypt-status').className = 'app-status app-status-ok';
    $('vault-decrypt-status').textContent = 'Could not decrypt';
    $('vault-decrypt-status').className = 'app-status app-status-err';
    $('vault-pw-hint').textContent = 'too weak';
    $('vault-pw-hint').className = 'app-pw-hint vault-pw-hint-weak';
    $('vault-decrypt-submit').disabled = false;
  });
}

// Every element that shows text of its own, with its colour and the colour it is seen on (its
// ancestors' backgrounds laid over each other), and the edges of the controls.
function measure() {
  const parse = (c) => {
    const m = c.match(/rgba?\(([^)]+)\)/);
    if (!m) return [0, 0, 0, 0];
    const p = m[1]
      .split(/[ ,/]+/)
      .filter(Boolean)
      .map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const over = (top, under) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1);
  };
  const backdrop = (el) => {
    const layers = [];
    for (let n = el; n; n = n.parentElement) layers.push(parse(getComputedStyle(n).backgroundColor));
    return layers.reverse().reduce((under, top) => over(top, under), [255, 255, 255, 1]);
  };
  const lum = ([r, g, b]) => {
    const f = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const ratio = (a, b) => {
    const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
    return Math.round(((x + 0.05) / (y + 0.05)) * 100) / 100;
  };
  const name = (el) => (el.id ? `#${el.id}` : `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`);

  const texts = [];
  for (const el of document.querySelectorAll('body *')) {
    if (el.closest('.app-hidden-wiring') || !el.getClientRects().length) continue;
    const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    const bg = backdrop(el);
    if (own) {
      const color = over(parse(getComputedStyle(el).color), bg);
      // Disabled controls are exempt, as in the guideline.
      if (!el.disabled) texts.push({ el: name(el), ratio: ratio(color, bg) });
    }
    if (el.matches('input, textarea')) {
      const ph = over(parse(getComputedStyle(el, '::placeholder').color), bg);
      if (el.placeholder) texts.push({ el: `${name(el)}::placeholder`, ratio: ratio(ph, bg) });
    }
  }
  const edges = [];
  for (const el of document.querySelectorAll(
    'input, textarea, .app-btn-small, .app-mode-btn, .app-preset, .app-dropzone-btn',
  )) {
    if (!el.getClientRects().length) continue;
    const around = backdrop(el.parentElement);
    const edge = over(parse(getComputedStyle(el).borderTopColor), around);
    const fill = backdrop(el);
    // A control is told apart by its edge or by its own fill, whichever stands out more.
    edges.push({ el: name(el), ratio: Math.max(ratio(edge, around), ratio(fill, around)) });
  }
  return { texts, edges };
}

export function registerThemeTests(suite) {
  describe('light and dark looks', () => {
    test('dark: every text reaches 4.5:1 and every control edge 3:1 against its backdrop', async () => {
      // Dark from the start: colours changed later would be read mid-transition.
      const page = await suite.harness.openPage({
        setup: (p) => p.emulateMedia({ colorScheme: 'dark' }),
      });
      await showEveryState(page);
      const { texts, edges } = await page.evaluate(measure);
      assert.ok(texts.length > 40 && edges.length > 10, 'the page shows its texts and controls');
      assert.deepEqual(
        texts.filter((t) => t.ratio < 4.5),
        [],
      );
      assert.deepEqual(
        edges.filter((t) => t.ratio < 3),
        [],
      );
      await mkdir(SHOTS, { recursive: true });
      await page.screenshot({ path: path.join(SHOTS, 'theme-dark.png'), fullPage: true });
      assert.deepEqual(page.problems, []);
    });

    test('light: the tokens and looks stay as they are; only the dark preference changes them', async () => {
      const page = await suite.harness.openPage();
      const look = () =>
        page.evaluate(() => {
          const css = (sel, prop, pseudo) => getComputedStyle(document.querySelector(sel), pseudo)[prop];
          return {
            bg: css('body', 'backgroundColor'),
            text: css('body', 'color'),
            tab: css('.app-tab-active', 'borderBottomColor'),
            submit: [css('#vault-encrypt-submit', 'backgroundColor'), css('#vault-encrypt-submit', 'color')],
            dim: css('.app-footer', 'color'),
            badge: css('#vault-load-status', 'color'),
          };
        });
      await page.emulateMedia({ colorScheme: 'light' });
      await showEveryState(page);
      assert.deepEqual(await look(), {
        bg: 'rgb(255, 255, 255)',
        text: 'rgb(26, 29, 35)',
        tab: 'rgb(26, 86, 219)',
        submit: ['rgb(133, 144, 162)', 'rgb(255, 255, 255)'],
        dim: 'rgb(133, 144, 162)',
        badge: 'rgb(13, 122, 79)',
      });
      await mkdir(SHOTS, { recursive: true });
      await page.screenshot({ path: path.join(SHOTS, 'theme-light.png'), fullPage: true });
      await page.emulateMedia({ colorScheme: 'dark' });
      assert.equal((await look()).bg, 'rgb(21, 23, 28)');
    });
  });
}
