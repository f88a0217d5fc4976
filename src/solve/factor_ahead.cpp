#include "solve/factor_ahead.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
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

namespace {

// Seconds the machine's processors have been busy since boot (every cause
// but idle and waiting for the disk, the time the hypervisor gave to others
// included), from /proc/stat; negative when it cannot be read.
double machineBusySeconds() {
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) return -1.0;
    unsigned long long t[8] = {};
    const int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &t[0], &t[1], &t[2], &t[3], &t[4],
                              &t[5], &t[6], &t[7]);
    std::fclose(f);
    if (n < 5) return -1.0;
    const unsigned long long busy = t[0] + t[1] + t[2] + t[5] + t[6] + t[7];  // all but idle, iowait
    return static_cast<double>(busy) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FactorAhead::FactorAhead(NextStepMatrix build, AheadMode mode)
    : build_(build), mode_(mode), endAtStop_([this] { end(); }) {
    lookWall_ = wallSeconds();
    lookBusy_ = machineBusySeconds();
    lookOwn_ = ownSeconds();
}

FactorAhead::~FactorAhead() { end(); }

void FactorAhead::end() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    // a worker that stops the run itself (an internal error) cannot wait for itself
    if (worker_.get_id() == std::this_thread::get_id()) return;
    worker_.join();
    stop_ = false;
    for (Slot& s : slots_) s.step = 0;
    position_ = target_ = 0;
}


// The load average cannot tell this run's own threads from other work, and
// it forgets slowly: after a run with its worker (two busy cores) the next
// run would see no free core for the better part of a minute.  So a look
// measures what other work took of the machine since the last one (the
// first: since the run started): its busy time less this process's.  A
// core is free when the others kept at most OTHERS_SHARE of one busy beside
// the run's two threads, as coreFreeBeside allows beside one.  The looks
// are CORE_LOOK seconds apart; the load average decides only when the
// first comes too soon to measure anything or /proc/stat cannot be read.
bool FactorAhead::coreFree() {
    const double wall = wallSeconds();
    if (looked_ && wall - lookWall_ < CORE_LOOK) return coreFree_;
    const double busy = machineBusySeconds(), own = ownSeconds();
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (busy < 0.0 || lookBusy_ < 0.0 || wall - lookWall_ < FIRST_LOOK) {
        coreFree_ = coreFreeBeside(1);
    } else {
        const double others = ((busy - lookBusy_) - (own - lookOwn_)) / (wall - lookWall_);
        coreFree_ = cores >= 2 && others <= static_cast<double>(cores) - 2.0 + OTHERS_SHARE;
    }
    looked_ = true;
    lookWall_ = wall;
    lookBusy_ = busy;
    lookOwn_ = own;
    return coreFree_;
}

void FactorAhead::start(const ModelStore& S) {
    const bool wanted = mode_ == AheadMode::Always || (mode_ == AheadMode::WhenCoreFree && coreFree());
    if (!wanted || !simplicialFreeBlock(S)) {
        end();
        return;
    }
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_);
            target_ = std::min(S.ITS + DEPTH, S.NSTEP);
        }
        cv_.notify_all();
        return;
    }
    if (S.ITS >= S.NSTEP) return;
    W_ = S;
    position_ = S.ITS;
    target_ = std::min(S.ITS + DEPTH, S.NSTEP);
    // The stop signals stay with the run's own thread, which looks for them
    // between passes: the worker starts with them blocked.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // no thread to be had: the steps factorise as always
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

FactorAhead::Slot* FactorAhead::slotOf(int step) {
    for (Slot& s : slots_)
        if (s.step == step) return &s;
    return nullptr;
}

// The worker prepares the steps one after the other in its own store, each
// into a free slot, as far as the run lets it go ahead.
void FactorAhead::work() {
    const AheadOfTheRun ahead;  // a fatal condition met here throws
    for (;;) {
        Slot* slot = nullptr;
        int step = 0;
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return stop_ || (position_ < target_ && slotOf(0) != nullptr); });
            if (stop_) return;
            slot = slotOf(0);
            slot->step = -1;
            step = position_ + 1;
        }
        bool factored = false, sound = true;
        try {
            W_.ITS = step;
            build_(W_, slot->WW);
            factored = factorAhead(W_, slot->WW);
        } catch (...) {
            // a fatal condition of that step (the run stops there when it gets
            // there), or out of memory: the store is left half built
            sound = false;
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            slot->step = factored ? step : 0;
            position_ = step;
            if (!sound) stop_ = true;
        }
        cv_.notify_all();
        if (!sound) return;
    }
}

Workspace* FactorAhead::preparedFor(int step) {
    if (!worker_.joinable()) return nullptr;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        // what the run has passed by is of no use any more
        for (Slot& s : slots_)
            if (s.step > 0 && s.step < step) s.step = 0;
        cv_.notify_all();
        if (Slot* s = slotOf(step)) return &s->WW;
        if (stop_ || position_ >= step || target_ < step) return nullptr;
        cv_.wait(lock);
    }
}

void FactorAhead::release(int step) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (Slot* s = slotOf(step)) s->step = 0;
    }
    cv_.notify_all();
}

}  // namespace ts
