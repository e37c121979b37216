// A picture of a printed recovery sheet (a scan or a photo) brought to the Open panel: the QR
// code in it is read by the jsQR library, inside the page, and its text is what the box takes.
// A PDF's pages are looked at the same way once drawn (pdf.js).
import jsQR from 'jsqr';

export const NO_QR_CODE = 'No QR code found in the picture; type or paste the block instead';

export function notAPicture(name) {
  return `${name} could not be read as a picture. Choose a PNG or JPEG of the printed sheet, or the .vault.json file.`;
}

// A phone's photo is a few megabytes; anything far larger is no picture of one page.
export const MAX_PICTURE_BYTES = 40 * 1024 * 1024;
// Pictures are first read at most this many pixels on their longer side (fast, and enough for a
// small code); a code that is not found there is looked for again at full size.
const FIRST_SIDE = 2000;

const PICTURE_TYPES = /^image\/(png|jpeg)$/;
const PICTURE_NAMES = /\.(png|jpe?g)$/i;

export function isPicture(file) {
  return PICTURE_TYPES.test(file?.type ?? '') || PICTURE_NAMES.test(file?.name ?? '');
}

function pixelsAt(bitmap, scale) {
  const width = Math.max(1, Math.round(bitmap.width * scale));
  const height = Math.max(1, Math.round(bitmap.height * scale));
  const canvas =
    typeof OffscreenCanvas === 'function'
      ? new OffscreenCanvas(width, height)
      : Object.assign(document.createElement('canvas'), { width, height });
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0, width, height);
  return context.getImageData(0, 0, width, height);
}

function decodeAt(bitmap, scale) {
  const image = pixelsAt(bitmap, scale);
  const code = jsQR(image.data, image.width, image.height, { inversionAttempts: 'attemptBoth' });
  return code ? code.data : null;
}

/**
 * The text of a QR code in `image` (a bitmap or a canvas), or null. It is looked for first at most
 * FIRST_SIDE pixels on the longer side, then, since a dense code in a noisy scan is found at one
 * scale and missed at another, at a few larger scales.
 */
export function findCode(image) {
  const longer = Math.max(image.width, image.height);
  const first = Math.min(1, FIRST_SIDE / longer);
  const scales = [first, ...[1, 0.8, 0.65].filter((scale) => scale > first)];
  for (const scale of scales) {
    const text = decodeAt(image, scale);
    if (text) return text;
  }
  return null;
}

/** The status for a file over the largest picture or PDF read. */
export function tooLargeToRead(file, what) {
  return `${file.name} is larger than 40 MiB, too large for ${what}`;
}

/**
 * The text of the QR code in a PNG or JPEG.
 * @returns {Promise<{ text: string } | { error: string }>}
 */
export async function readPictureCode(file) {
  if (file.size > MAX_PICTURE_BYTES) {
    return { error: tooLargeToRead(file, 'a picture of a page') };
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    return { error: notAPicture(file.name) };
  }
  try {
    const text = findCode(bitmap);
    return text === null ? { error: NO_QR_CODE } : { text };
  } catch {
    return { error: notAPicture(file.name) };
  } finally {
    bitmap.close?.();
  }
}
