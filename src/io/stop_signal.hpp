#pragma once
// SIGINT and SIGTERM end a run through the fatal stop, never in the middle
// of writing a record: the handler only notes the signal, and the step loop
// (between steps) and the step solution (between passes) look at the note.
// A second signal while the first is pending ends the process at once.
namespace ts::io {

// Installs the handlers for SIGINT and SIGTERM.
void catchStopSignals();

// The signal that asked the run to stop, 0 when none did.
int pendingStopSignal();

// "SIGINT", "SIGTERM" or "signal n".
const char* signalName(int signal);

}  // namespace ts::io
