// Who the message is for: the "for myself" and "to share" buttons, and the headline and helper
// text each choice shows.
import { byId, markPressed } from './dom.js';
import { state } from './state.js';

const MODE_TEXTS = {
  self: {
    headline: 'Encrypt a note for yourself',
    helper:
      'Type a message and a password. Save the vault file. Remember the password. You can decrypt it later on any device.',
  },
  share: {
    headline: 'Send a secret to someone',
    helper:
      'Share a password with the recipient on a separate channel (call them, text them). Encrypt with that password. Send them the vault file by any means. They paste the file and the password to read it.',
  },
};

export function setMode(mode) {
  state.currentMode = mode;
  const self = byId('vault-mode-self');
  const share = byId('vault-mode-share');
  if (self) self.classList.toggle('vault-mode-active', mode === 'self');
  if (share) share.classList.toggle('vault-mode-active', mode === 'share');
  markPressed(self, mode === 'self');
  markPressed(share, mode === 'share');
  const texts = mode === 'self' ? MODE_TEXTS.self : MODE_TEXTS.share;
  const headline = byId('vault-mode-headline');
  const helper = byId('vault-mode-helper');
  if (headline) headline.textContent = texts.headline;
  if (helper) helper.textContent = texts.helper;
}

export function wireModeChooser() {
  byId('vault-mode-self')?.addEventListener('click', () => setMode('self'));
  byId('vault-mode-share')?.addEventListener('click', () => setMode('share'));
  setMode('self');
}
