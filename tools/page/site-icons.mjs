// The web app's icons, taken from the packaging icons the icon tool draws (both hold PNG images
// at fixed sizes), so the site's icons are the app's own without an image library here.
import { readFile } from 'node:fs/promises';
import path from 'node:path';

// Apple icon element types holding PNG images, by edge length.
const ICNS_TYPES = { 128: 'ic07', 256: 'ic08', 512: 'ic09', 1024: 'ic10' };

/** The PNG of edge `size` from icons/icon.icns. */
export async function iconPng(iconDir, size) {
  const icns = await readFile(path.join(iconDir, 'icon.icns'));
  const type = ICNS_TYPES[size];
  for (let at = 8; type && at + 8 <= icns.length;) {
    const length = icns.readUInt32BE(at + 4);
    if (length < 8) break;
    if (icns.toString('latin1', at, at + 4) === type) return icns.subarray(at + 8, at + length);
    at += length;
  }
  throw new Error(`icons/icon.icns holds no ${size} px image`);
}

/** The full-bleed 512 px drawing for platforms that cut their own shape (icons/icon-maskable.png). */
export const maskablePng = (iconDir) => readFile(path.join(iconDir, 'icon-maskable.png'));
