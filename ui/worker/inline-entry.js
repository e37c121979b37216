// The crypto worker as the single-file page carries it: its script is the page's crypto library
// followed by this bundle, put together in the page (ui/host/single-file.js), so the library is
// already loaded when this runs and its loading time is not among the worker's times.
import { serveJobs } from './serve.js';
import { now } from './timings.js';

serveJobs({ started: now() });
