// The PDF library's page half, a script of its own that the page asks for only when a PDF arrives
// (ui/files/pdf.js): it parses nothing itself, its worker (worker-entry.js) does.
import { PDFWorker, getDocument } from 'pdfjs-dist/legacy/build/pdf.min.mjs';

globalThis.dovroPdfLibrary = Object.freeze({ PDFWorker, getDocument });
