// Every object URL made for a Blob is remembered until it is revoked, so that a captured download
// click can still reach the content behind a blob: address the web view must never navigate to.

/**
 * Wraps the page's object-URL maker and revoker. The originals are taken first, bound to `URL`,
 * so the wrappers keep working however the page later calls them.
 * @returns {Map<string, Blob>} the registry, object-URL text → Blob
 */
export function installObjectUrlRegistry() {
  const makeObjectUrl = URL.createObjectURL.bind(URL);
  const revokeObjectUrl = URL.revokeObjectURL.bind(URL);
  const blobs = new Map();

  URL.createObjectURL = function createObjectURL(object) {
    const url = makeObjectUrl(object);
    if (object instanceof Blob) blobs.set(url, object);
    return url;
  };

  URL.revokeObjectURL = function revokeObjectURL(url) {
    blobs.delete(url);
    return revokeObjectUrl(url);
  };

  return blobs;
}
