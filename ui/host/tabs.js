// The tab switcher. It runs from the host bridge script so the tabs work even when the crypto
// library never becomes ready.

const PANEL_IDS = { lock: 'app-panel-lock', open: 'app-panel-open' };

export function wireTabs() {
  const tabs = Array.from(document.querySelectorAll('.app-tab'));
  const panels = {};
  for (const [key, id] of Object.entries(PANEL_IDS)) panels[key] = document.getElementById(id);
  if (tabs.length === 0 || !panels.lock || !panels.open) {
    console.error('DOVRO: tab switcher DOM not found');
    return;
  }

  function activate(target) {
    for (const tab of tabs) {
      const selected = tab.getAttribute('data-app-tab') === target;
      tab.classList.toggle('app-tab-active', selected);
      // Assistive technology reads the selection from the attribute, not from the class.
      tab.setAttribute('aria-selected', selected ? 'true' : 'false');
    }
    for (const [key, panel] of Object.entries(panels)) {
      panel.classList.toggle('app-panel-hidden', key !== target);
    }
    const scroller = document.querySelector('.app-panel-wrap');
    if (scroller) scroller.scrollTop = 0;
  }

  tabs.forEach((tab, index) => {
    tab.addEventListener('click', () => activate(tab.getAttribute('data-app-tab')));
    // Arrow keys move between tabs, as keyboard users of any tab list expect.
    tab.addEventListener('keydown', (event) => {
      let step;
      if (event.key === 'ArrowRight') step = 1;
      else if (event.key === 'ArrowLeft') step = -1;
      else return;
      event.preventDefault();
      const next = tabs[(index + step + tabs.length) % tabs.length];
      next.focus();
      activate(next.getAttribute('data-app-tab'));
    });
  });
}
