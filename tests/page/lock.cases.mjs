export function registerLockTests() {}
