// Build settings. The page build replaces __DOVRO_SITE_HOST__; a plain import (tests, tools) gets
// the default from the identity file.
/* global __DOVRO_SITE_HOST__ */
import identity from '../identity.json' with { type: 'json' };

export const SITE_HOST = typeof __DOVRO_SITE_HOST__ === 'string' ? __DOVRO_SITE_HOST__ : identity.siteHost;
