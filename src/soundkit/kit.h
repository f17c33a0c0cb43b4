// What the kit's parts share inside the kit.
#pragma once

// 1 while the kit is started (between a successful ImsInit and ImsClose).
bool KitStarted();
