// The page as the tests that drive the real window see it (the window suite, the accessibility
// suite through page.json, the benchmark): the element ids they reach, by what each element is.
// The ids are the page's own (ui/index.html and the panels); a renamed one changes here, once.
import ids from './page.json' with { type: 'json' };

export const PAGE = Object.freeze(ids);
