// The QR code of the printed sheet, made by the qrcode library's encoder and drawn as SVG.
import { create } from 'qrcode/lib/core/qrcode.js';

const SVG = 'http://www.w3.org/2000/svg';
// Quiet zone around the symbol, in modules, as scanners expect.
const QUIET = 4;

/**
 * The symbol for `text` at error correction M where it fits one symbol, else at L; null where it
 * does not fit even then (the sheet then carries the text block only).
 */
export function qrSymbol(text) {
  for (const level of ['M', 'L']) {
    try {
      return create(text, { errorCorrectionLevel: level });
    } catch {
      // Too long for this level: try the next.
    }
  }
  return null;
}

/** An SVG element drawing `symbol`'s dark modules, one path of unit squares. */
export function qrSvg(symbol, label) {
  const size = symbol.modules.size;
  const data = symbol.modules.data;
  let d = '';
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      if (data[y * size + x]) d += `M${x + QUIET} ${y + QUIET}h1v1h-1z`;
    }
  }
  const svg = document.createElementNS(SVG, 'svg');
  const whole = size + 2 * QUIET;
  svg.setAttribute('viewBox', `0 0 ${whole} ${whole}`);
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', label);
  const back = document.createElementNS(SVG, 'rect');
  back.setAttribute('width', String(whole));
  back.setAttribute('height', String(whole));
  back.setAttribute('fill', '#fff');
  const path = document.createElementNS(SVG, 'path');
  path.setAttribute('d', d);
  path.setAttribute('fill', '#000');
  svg.append(back, path);
  return svg;
}
