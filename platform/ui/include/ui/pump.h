#pragma once
// The message pump of the programs: long work on the user-interface thread calls it to keep the
// windows alive. Nothing else processes events, so every handler that runs in the middle of long
// work comes in through one of these two.
#include <cstdint>

namespace ui {

// Runs every handler that is due (posted events, input, timers), then returns.
void PumpOnce();

// Pumps until the time has passed, at least once, sleeping between pumps so that a wait costs a
// few per cent of a core rather than all of one. No handler waits longer than a millisecond for
// its turn.
void PumpFor(std::int32_t milliseconds);

}  // namespace ui
