// ALSA's library prints its complaints ("ALSA lib confmisc.c: ...") on
// standard error when SDL probes it on a machine without a sound card or
// with a half-set-up one. SDL loads the library itself at run time; this
// loads the same library first and gives it an error handler that prints
// nothing, so the failed probe stays quiet and SDL still hears of it.
#pragma once

// Does nothing where ALSA's library is not installed; safe to call again.
void QuietAlsaMessages();
