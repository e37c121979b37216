// Placeholder until the page's tab switcher lands; keeps the start routine's call order intact.
export function wireTabs() {}
