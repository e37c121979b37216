// The PDF library's worker, where a PDF is parsed: a classic worker script the page starts itself
// when a PDF arrives; the library answers on the worker's own message port as it loads.
import 'pdfjs-dist/legacy/build/pdf.worker.min.mjs';
