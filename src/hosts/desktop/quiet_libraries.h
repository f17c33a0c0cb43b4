// Libraries that print on the terminal by themselves, quietened so that a
// normal run shows the reader's own messages only:
// - ALSA's library prints its complaints ("ALSA lib confmisc.c: ...") when
//   SDL probes it on a machine without a sound card or with a half-set-up
//   one. SDL loads the library itself at run time; this loads the same
//   library first and gives it an error handler that prints nothing, so the
//   failed probe stays quiet and SDL still hears of it.
// - SDL's own log prints notes of its drivers (the disk audio driver's
//   warning, for one); what the reader needs of SDL's errors it asks for
//   with SDL_GetError and says itself.
#pragma once

// Before SDL starts any subsystem; safe to call again.
void QuietLibraryMessages();
