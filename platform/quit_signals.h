#pragma once
// The signals that ask an interactive program to end (SIGINT, SIGTERM,
// SIGHUP) turned into a request that the program acts on outside the
// handler, where it may save: the handler only records the signal and wakes
// a console read that is waiting. A second such signal, once one is
// recorded, ends the process at once (terminal restored, status 1): a user
// who insists is not kept waiting by a save, and an atomic save keeps the
// old file whole.
//
// While an interrupter is set, SIGINT calls it in place of asking for the
// end: a long statement can be stopped alone. SIGTERM and SIGHUP then call
// it too, so the end they ask for is not held up by the statement.

#include <csignal>

namespace host {

// Installs the handlers, replacing any earlier ones for these signals.
void InstallQuitSignalHandlers();

// The signal that asked for the end, or 0 while none did.
[[nodiscard]] int QuitRequestedBy();

// A descriptor that becomes readable once the end was asked for: a blocking
// read waits on it beside its own input (the self-pipe idea), so a signal
// that comes just before the read still wakes it. -1 before the install.
[[nodiscard]] int QuitWakeDescriptor();

// REQUIRES: the interrupter is safe inside a signal handler.
using Interrupter = void (*)();
void SetInterrupter(Interrupter interrupter);  // nullptr removes it

// A file-size limit then makes a write fail with EFBIG, which the writer
// reports, instead of killing the process in the middle of a save.
void IgnoreFileSizeSignal();

}  // namespace host
