// A scanner's PDF: the scanned JPEG as the one image of a page of its size, passed through as it
// is (DCT), written by Ghostscript (ImageMagick's own PDF writer is refused by Debian's policy).
import { execFileSync } from 'node:child_process';
import path from 'node:path';

/** Writes `pdf`, one page holding `jpeg` at `dpi`. */
export function jpegToPdf(jpeg, pdf, dpi = 300) {
  const [width, height] = execFileSync('identify', ['-format', '%w %h', jpeg])
    .toString()
    .split(' ')
    .map(Number);
  const scale = 72 / dpi;
  execFileSync('gs', [
    '-q',
    '-dSAFER',
    `--permit-file-read=${jpeg}`,
    '-sDEVICE=pdfwrite',
    `-dDEVICEWIDTHPOINTS=${width * scale}`,
    `-dDEVICEHEIGHTPOINTS=${height * scale}`,
    '-dFIXEDMEDIA',
    '-o',
    pdf,
    'viewjpeg.ps',
    '-c',
    `${scale} ${scale} scale (${jpeg}) viewJPEG`,
  ]);
  return pdf;
}

/** A scanner's PDF of a page showing `text` as a QR code, written as `dir/NAME.pdf`. */
export async function qrCodePdf(text, dir, name) {
  const { default: QRCode } = await import('qrcode');
  const png = path.join(dir, `${name}.png`);
  await QRCode.toFile(png, text, { type: 'png', errorCorrectionLevel: 'M', scale: 6 });
  const jpeg = path.join(dir, `${name}.jpg`);
  execFileSync('convert', [png, '-quality', '85', jpeg]);
  return jpegToPdf(jpeg, path.join(dir, `${name}.pdf`), 150);
}
