// The web view's menu offers developer entries; the page has no use for any menu. Editing stays
// with the keyboard and the window's Edit menu.
export function installContextMenuHook() {
  document.addEventListener('contextmenu', (event) => event.preventDefault());
}
