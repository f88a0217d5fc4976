#include "io/stop_signal.hpp"

#include <csignal>

namespace ts::io {

namespace {

// The one datum a signal handler may set: it cannot live in the store or a
// workspace of the run, because the handler cannot be handed either.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void noteStopSignal(int signal) { pendingSignal = signal; }

}  // namespace

void catchStopSignals() {
    struct sigaction action{};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal has its default effect and
    // ends a run that does not get to its next check.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int pendingStopSignal() { return pendingSignal; }

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace ts::io
