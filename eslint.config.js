// Lint rules for the page, the build tools, the tests and the benchmark driver. Formatting is
// prettier's job (npm run format); these rules look for faults.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    rules: {
      // A body on its own line gets braces: a wrapped one-line loop reads as two statements.
      curly: ['error', 'multi-line'],
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-throw-literal': 'error',
      'no-var': 'error',
      'prefer-const': 'error',
    },
  },
  {
    // The page's sources: ES modules bundled into classic scripts for the web view.
    files: ['ui/**/*.js'],
    languageOptions: { ecmaVersion: 2025, sourceType: 'module', globals: globals.browser },
  },
  {
    // The scripts the shell runs in the page (before the page's own, and for its start-up trace):
    // classic scripts.
    files: ['ui/host/shell-start.js', 'ui/host/startup-marks.js'],
    languageOptions: { sourceType: 'script' },
  },
  {
    // The crypto worker's entry runs as a classic worker script.
    files: ['ui/worker/entry.js'],
    languageOptions: { globals: globals.worker },
  },
  {
    // The hosted page's service worker.
    files: ['ui/site/service-worker.js'],
    languageOptions: { globals: globals.serviceworker },
  },
  {
    // Node scripts; the tests and the benchmark also hand functions to the browser to run.
    files: ['tools/**/*.mjs', 'tests/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { ecmaVersion: 2025, globals: { ...globals.node, ...globals.browser } },
  },
];
