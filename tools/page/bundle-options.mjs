// What every bundle of the page's and the site's scripts is built with.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPOSITORY = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export const BUNDLE_OPTIONS = {
  // The bundles name each module's path in a comment, relative to the repository's folder, so the
  // output is the same whatever folder the build is run from.
  absWorkingDir: REPOSITORY,
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: 'es2020',
  charset: 'utf8',
  legalComments: 'inline',
  logLevel: 'warning',
  write: false,
};
