// The system's request to end the program (a logout, a shutdown, Ctrl+C in a terminal): SIGTERM,
// SIGINT and SIGHUP set a flag that the main window reads at its next idle turn.
#pragma once

#include <atomic>

namespace brinwick {

// Installs the handlers (once per process; the program's start calls it) and returns the flag
// they set, for ProgramState::EndRequested. A handler runs once: a second signal of the same
// kind ends the program at once, as if no handler were there, should the first not be answered.
const std::atomic<bool>* WatchEndSignals();

}  // namespace brinwick
