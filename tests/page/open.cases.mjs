export function registerOpenTests() {}
