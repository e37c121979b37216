// The crypto worker as the single-file page carries it: its script is the page's crypto library
// followed by this bundle, put together in the page (see ui/app/single-file.js), so the library
// is already loaded when this runs.
import { serveJobs } from './serve.js';

serveJobs();
