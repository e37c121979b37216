// The text a failure shows to the user: its message, or the failure value itself when it carries
// none (a rejected promise may hand over a bare string).
export function messageOf(failure) {
  if (failure && typeof failure.message === 'string' && failure.message !== '') return failure.message;
  return String(failure);
}
