// A scanner's PDF: the scanned JPEG as the one image of a page of its size, passed through as it
// is (DCT), written by Ghostscript (ImageMagick's own PDF writer is refused by Debian's policy).
import { execFileSync } from 'node:child_process';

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
