// The check every screen's layout meets: in the page as the window shows it, the footer is on
// screen and the main button of each panel is between the tabs and the footer, the panel unscrolled.
import assert from 'node:assert/strict';

const LAYOUT = `
  const box = (css) => document.querySelector(css).getBoundingClientRect();
  return { viewport: innerHeight, footer: box('.app-footer').bottom, scroller: box('.app-panel-wrap'),
           button: box(arguments[0]), scrolled: document.querySelector('.app-panel-wrap').scrollTop };`;

/** Shows each panel in turn and asserts that its main button and the footer are in view. */
export async function assertMainButtonsShow(session) {
  for (const [tab, button] of [
    ['#app-tab-lock', '#vault-encrypt-submit'],
    ['#app-tab-open', '#vault-decrypt-submit'],
  ]) {
    await session.click(tab);
    const layout = await session.execute(LAYOUT, button);
    const shown = JSON.stringify(layout);
    assert.ok(layout.footer <= layout.viewport, `the footer is in the window: ${shown}`);
    assert.equal(layout.scrolled, 0, shown);
    assert.ok(layout.button.top >= layout.scroller.top, `${button} below the tabs: ${shown}`);
    assert.ok(layout.button.bottom <= layout.scroller.bottom, `${button} above the footer: ${shown}`);
  }
}
