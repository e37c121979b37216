// Launches the system's Chromium headless through playwright-core: never a downloaded browser.
// Playwright gives every launch a fresh temporary profile and removes it on close.
import { chromium } from 'playwright-core';

export const CHROMIUM_PATH = process.env.DOVRO_CHROMIUM ?? '/usr/bin/chromium';

// Also for the suites that drive this Chromium through another library.
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
}
