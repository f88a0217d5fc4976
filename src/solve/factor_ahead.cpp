#include "solve/factor_ahead.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>

#include "solve/free_block.hpp"

namespace ts {

AheadMode aheadModeChosen() {
    const char* v = std::getenv("TS_FACTOR_AHEAD");
    if (v == nullptr) return AheadMode::WhenCoreFree;
    const std::string s(v);
    if (s == "0") return AheadMode::Never;
    if (s == "1") return AheadMode::Always;
    return AheadMode::WhenCoreFree;
}

FactorAhead::FactorAhead(NextStepMatrix build, AheadMode mode)
    : build_(build), mode_(mode), endAtStop_([this] { end(); }) {}

FactorAhead::~FactorAhead() { end(); }

void FactorAhead::end() {
    cancel_ = true;
    wait();
    cancel_ = false;
}

void FactorAhead::wait() {
    // a worker that stops the run itself (an internal error) cannot wait for itself
    if (!worker_.joinable() || worker_.get_id() == std::this_thread::get_id()) return;
    worker_.join();
}

void FactorAhead::start(const ModelStore& S) {
    end();
    factored_ = false;
    const bool wanted = mode_ == AheadMode::Always ||
                        (mode_ == AheadMode::WhenCoreFree && coreFreeBeside(running_ ? 2 : 1));
    running_ = false;
    if (!wanted || S.ITS >= S.NSTEP || S.DENSE || !S.GK.empty() || S.NFRE < 2 || S.NFRE > MXDOF) return;
    // The worker's store goes on from the step model it built last, which
    // is this step's when it prepared this step; else it starts from a copy.
    if (!followed_ || W_.ITS != S.ITS) W_ = S;
    followed_ = false;
    // The stop signals stay with the run's own thread, which looks for them
    // between passes: the worker starts with them blocked.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    try {
        worker_ = std::thread([this] { work(); });
        running_ = true;
    } catch (const std::system_error&) {
        // no thread to be had: the next step factorises as always
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void FactorAhead::work() {
    try {
        ++W_.ITS;
        build_(W_, WW_);
        followed_ = true;
        if (cancel_) return;
        factored_ = factorAhead(W_, WW_);
    } catch (...) {
        // out of memory, say: nothing prepared, and the store starts anew
        followed_ = false;
        factored_ = false;
    }
}

Workspace* FactorAhead::preparedFor(int step) {
    wait();
    if (!factored_ || W_.ITS != step) return nullptr;
    factored_ = false;
    return &WW_;
}

void FactorAhead::missed() { followed_ = false; }

}  // namespace ts
