// Build settings. The page build replaces __DOVRO_SITE_HOST__; a plain import (tests, tools) gets
// the default.
/* global __DOVRO_SITE_HOST__ */
export const SITE_HOST = typeof __DOVRO_SITE_HOST__ === 'string' ? __DOVRO_SITE_HOST__ : 'dovro.app';
