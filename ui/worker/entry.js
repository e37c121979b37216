// The crypto worker as the app serves it (worker.js): it loads the page's own crypto library from
// the same origin, so nothing is fetched from elsewhere and the page's policy needs no blob: or
// data: script source for it.
import { serveJobs } from './serve.js';
import { now } from './timings.js';

const times = { started: now() };
// importScripts throws when the library cannot load, so it is there from here on.
importScripts('./sodium.js');
serveJobs(times);
