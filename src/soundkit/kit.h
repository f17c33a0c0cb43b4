// What the kit's parts share inside the kit.
#pragma once

// 1 while the kit is started (between a successful ImsInit and ImsClose).
bool KitStarted();
// Tells the audio output whether anything plays, after a song started or
// stopped: with nothing to play an output may stop its device.
void KitPlayingChanged();
