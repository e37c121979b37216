// A page that travels between people (the single file, the hosted page) shuts, before any other
// script runs, the two ways out that its content policy cannot close: peer-to-peer connections
// (WebRTC sends its packets wherever a script says, whatever connect-src allows) and new windows
// (window.open, and document.open with three arguments, load any address). The page uses
// neither. Each name becomes a fixed, non-configurable value that no later script can restore.
// A frame's window would bring fresh copies of both, so the page keeps no frame: the page has
// none, a frame element hands out no window, and one that a script puts into the document is
// taken out again before that script's next statement (window[0] would reach it otherwise).

const lock = (target, name, value) => {
  try {
    Object.defineProperty(target, name, { value, writable: false, configurable: false, enumerable: false });
  } catch {
    // Already fixed by the browser: nothing a script could replace either.
  }
};

const lockGetter = (prototype, name) => {
  if (!prototype || !Object.getOwnPropertyDescriptor(prototype, name)) return;
  try {
    Object.defineProperty(prototype, name, { get: () => null, configurable: false, enumerable: true });
  } catch {
    // As above.
  }
};

/** Closes WebRTC, new windows and frames' own windows in `win` (the page's window). */
export function closeExits(win = window) {
  for (const name of Object.getOwnPropertyNames(win)) {
    if (/^(webkit|moz)?RTC/.test(name)) lock(win, name, undefined);
  }
  lock(win, 'open', function open() {
    return null;
  });
  const documentOpen = win.Document?.prototype.open;
  if (documentOpen) {
    lock(win.Document.prototype, 'open', function open(...args) {
      // With three arguments it is window.open under another name.
      if (args.length >= 3) return null;
      return documentOpen.apply(this, args);
    });
  }
  for (const element of ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement']) {
    const prototype = win[element]?.prototype;
    lockGetter(prototype, 'contentWindow');
    lockGetter(prototype, 'contentDocument');
    if (prototype && 'getSVGDocument' in prototype) lock(prototype, 'getSVGDocument', () => null);
  }
  keepFramesOut(win);
}

const FRAMES = 'iframe, frame, object, embed';

// Every way a script puts nodes or markup into a document ends here with the frames it made
// taken out again. A frame inside a shadow tree would be out of the document's reach, so no
// shadow tree is made at all (the page makes none).
function keepFramesOut(win) {
  const remove = win.Element.prototype.remove;
  const querySelectorAll = win.Document.prototype.querySelectorAll;
  const takeOut = () => {
    if (win.length === 0) return;
    for (const frame of querySelectorAll.call(win.document, FRAMES)) remove.call(frame);
  };
  const wrapMethod = (prototype, name) => {
    const own = prototype && Object.getOwnPropertyDescriptor(prototype, name)?.value;
    if (typeof own !== 'function') return;
    lock(
      prototype,
      name,
      {
        [name](...args) {
          try {
            return own.apply(this, args);
          } finally {
            takeOut();
          }
        },
      }[name],
    );
  };
  const wrapSetter = (prototype, name) => {
    const own = prototype && Object.getOwnPropertyDescriptor(prototype, name);
    if (!own?.set) return;
    try {
      Object.defineProperty(prototype, name, {
        get: own.get,
        set(value) {
          try {
            own.set.call(this, value);
          } finally {
            takeOut();
          }
        },
        configurable: false,
        enumerable: own.enumerable,
      });
    } catch {
      // Fixed by the browser.
    }
  };
  const { Node, Element, Document, DocumentFragment, CharacterData, DocumentType, Range, ShadowRoot } = win;
  const childNode = ['before', 'after', 'replaceWith'];
  const parentNode = ['append', 'prepend', 'replaceChildren', 'moveBefore'];
  const methods = [
    [Node, ['appendChild', 'insertBefore', 'replaceChild']],
    [Element, [...childNode, ...parentNode, 'insertAdjacentElement', 'insertAdjacentHTML', 'setHTML']],
    [Document, [...parentNode, 'write', 'writeln', 'execCommand']],
    [DocumentFragment, parentNode],
    [CharacterData, childNode],
    [DocumentType, childNode],
    [Range, ['insertNode', 'surroundContents']],
  ];
  for (const [type, names] of methods) for (const name of names) wrapMethod(type?.prototype, name);
  const setters = [
    [Element, ['innerHTML', 'outerHTML']],
    [Document, ['body']],
    [ShadowRoot, ['innerHTML']],
  ];
  for (const [type, names] of setters) for (const name of names) wrapSetter(type?.prototype, name);
  const noShadowTrees = () => {
    throw new DOMException('This page makes no shadow trees', 'NotSupportedError');
  };
  lock(Element.prototype, 'attachShadow', noShadowTrees);
  // Markup that can declare a shadow tree.
  for (const prototype of [Element?.prototype, ShadowRoot?.prototype]) {
    if (prototype && 'setHTMLUnsafe' in prototype) lock(prototype, 'setHTMLUnsafe', noShadowTrees);
  }
  // The page's own document holds no frame; anything parsed in before this ran is taken out too.
  takeOut();
}
