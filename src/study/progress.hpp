#pragma once
// The progress bar of a study on standard error: redrawn in place on a
// terminal, a line at every tenth of the cases elsewhere (a log, a batch job).
#include <chrono>
#include <string>

namespace ts::study {

class Progress {
public:
    Progress(int total, int alreadyDone, bool quiet);
    void caseDone(bool failed);
    void redraw(bool force = false);
    void finish();

private:
    int total_, done_, failed_ = 0, ran_ = 0, shownTenth_ = -1;
    bool quiet_, terminal_;
    std::chrono::steady_clock::time_point start_;
};

// A duration as "1:05" or "2:03:10".
std::string clock(double seconds);

}  // namespace ts::study
