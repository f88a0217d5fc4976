#include "study/progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace ts::study {

std::string clock(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

Progress::Progress(int total, int alreadyDone, bool quiet)
    : total_(total), done_(alreadyDone), quiet_(quiet), terminal_(isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()) {}

void Progress::caseDone(bool failed) {
    ++done_;
    ++ran_;
    failed_ += failed;
    redraw();
}

void Progress::redraw(bool force) {
    if (quiet_ || total_ == 0) return;
    const int tenth = done_ * 10 / total_;
    if (!terminal_ && !force && tenth == shownTenth_) return;
    shownTenth_ = tenth;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    constexpr int WIDTH = 30;
    const int filled = done_ * WIDTH / total_;
    std::string bar(filled, '#');
    bar += std::string(WIDTH - filled, '.');
    std::string left;
    if (ran_ > 0 && done_ < total_) left = ", about " + clock(elapsed / ran_ * (total_ - done_)) + " left";
    std::fprintf(stderr, "%sthermstudy: [%s] %d of %d cases, %d failed, %s%s%s", terminal_ ? "\r" : "", bar.c_str(), done_,
                 total_, failed_, clock(elapsed).c_str(), left.c_str(), terminal_ ? "   " : "\n");
    std::fflush(stderr);
}

void Progress::finish() {
    if (quiet_ || total_ == 0) return;
    if (!terminal_) {
        redraw();  // a line only when the last tenth has not been shown
        return;
    }
    redraw(true);
    std::fputc('\n', stderr);
}

}  // namespace ts::study
