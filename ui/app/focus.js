// Placeholder until the page's focus poll lands; keeps the start routine's call order intact.
export function wireFocus() {}
