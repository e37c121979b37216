// The forms hold a phrase field, and a browser's login manager watches every real submission of a
// form with a password field: it offers to store the phrase ("Save password?"), and one click keeps
// it in the browser's saved logins. So no form here is ever submitted for real. A press of the
// submit button (or Enter in a field, which browsers turn into a click on it) is cancelled before
// its default action, and the form's own listeners get a submit event dispatched by the page
// instead, which the login manager never sees. The fields stay password fields for the person.

function submitterOf(form, target) {
  const button = target instanceof Element ? target.closest('button, input') : null;
  if (!button || button.form !== form || button.type !== 'submit') return null;
  return button;
}

/**
 * Runs the submission of `form` as its listeners expect it (the same checks of required fields,
 * then a cancellable submit event from `submitter`), without the browser submitting it.
 */
export function submitQuietly(form, submitter = null) {
  if (!form.reportValidity()) return;
  const init = { bubbles: true, cancelable: true, submitter };
  const event =
    typeof SubmitEvent === 'function' ? new SubmitEvent('submit', init) : new Event('submit', init);
  form.dispatchEvent(event);
}

/** Turns every press of `form`'s submit button into a quiet submission. */
export function wireQuietSubmit(form) {
  form.addEventListener(
    'click',
    (event) => {
      const submitter = submitterOf(form, event.target);
      if (!submitter || submitter.disabled) return;
      event.preventDefault();
      submitQuietly(form, submitter);
    },
    true,
  );
}
