// One automation session on the real window, with the few element actions the figures need.
import { Session, waitFor } from '../../tests/window/webdriver.mjs';
import { childrenOf, commandName } from './proc.mjs';
import { PAGE } from '../../tests/support/page.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecc';

export class WindowSession {
  static async open(driverBase, binary) {
    const session = await Session.start(driverBase, binary);
    // The hostile maximum blocks the page for several seconds per derivation.
    await session.post('/timeouts', { script: 600000 });
    const view = new WindowSession(session);
    await waitFor(async () => (await view.badgeText()) === 'Ready', 60000, 'the page to be Ready');
    return view;
  }

  constructor(session) {
    this.session = session;
  }

  execute(body, ...args) {
    return this.session.execute(body, ...args);
  }

  badgeText() {
    return this.execute(`return document.getElementById('${PAGE.loadStatus}')?.textContent`);
  }

  // The app the driver started: the driver is a child of this process, the app a child of it.
  appPid() {
    for (const pid of childrenOf(process.pid)) {
      if (!commandName(pid).startsWith('WebKitWebDrive')) continue;
      const [app] = childrenOf(pid);
      if (app) return app;
    }
    throw new Error('cannot find the app the driver started');
  }

  async element(css) {
    const found = await this.session.post('/element', { using: 'css selector', value: css });
    return found[ELEMENT_KEY] ?? Object.values(found)[0];
  }

  async click(css) {
    await this.session.post(`/element/${await this.element(css)}/click`);
  }

  async type(css, text) {
    const id = await this.element(css);
    await this.session.post(`/element/${id}/clear`);
    await this.session.post(`/element/${id}/value`, { text });
  }

  end() {
    return this.session.end();
  }
}
