// The desktop's message bus (D-Bus) when there is none to reach.
// SDL connects to the session bus as its window system starts (input methods,
// the screen saver). With no DBUS_SESSION_BUS_ADDRESS and no bus socket in
// XDG_RUNTIME_DIR, the D-Bus library then runs `dbus-launch --autolaunch`: a
// fork and a wait before the first frame, for a bus that a reader outside a
// desktop session neither has nor needs. In that case the address is set to
// one that no transport accepts, so the connection fails at once and SDL goes
// on without the bus, as it does when the library is missing. A session that
// has a bus keeps it untouched.
#pragma once

// Before SDL starts any subsystem; safe to call again.
void SkipSessionBusAutolaunch();
