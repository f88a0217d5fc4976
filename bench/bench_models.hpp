// The generated models of the benchmarks: a rectangular section of nx x ny
// square elements (0.2 m), extruded in nlay layers over 6 m, one placement
// group, one bar in each element along the section's edge, and a core that
// heats up over the steps.  The store is filled directly, as the input stage
// would leave it.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "input/rdinp.hpp"
#include "io/records.hpp"
#include "model/arrays.hpp"
#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts::bench {

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Runs `run` in a child process, its standard output thrown away, and reads
// back the record it returns (plain data), so that each run starts from a
// fresh heap and its peak memory is its own; false when the child failed.
template <class Result, class Run>
bool inChild(Run&& run, Result& out) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const Result r = run();
        if (write(fd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(3);
        _exit(0);
    }
    close(fd[1]);
    const bool got = read(fd[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The size of one generated model.
struct Section {
    int nx, ny;  // elements across the section
    int nlay;    // layers along the length
};

constexpr double H = 0.2;  // element size in the section, m

inline int sectionNode(const Section& c, int col, int row) { return row * (c.nx + 1) + col + 1; }

// Temperature at time point k (day k - 1) of a section point: 20 C at the
// start, the core rising towards 20 C + 25 K, the faces by 30 % of that.
inline double temperature(const Section& c, int k, double x, double y) {
    const double t = k - 1.0;
    const double rise = 25.0 * (1.0 - std::exp(-0.7 * t));
    const double u = 2.0 * x / (c.nx * H) - 1.0, v = 2.0 * y / (c.ny * H) - 1.0;
    return 20.0 + rise * (1.0 - 0.35 * (u * u + v * v));
}

// The input items of a model, as the input stage leaves them.
inline void fillInput(ModelStore& S, const Section& c, int steps) {
    S.NPT = (c.nx + 1) * (c.ny + 1);
    S.NELC = c.nx * c.ny;
    for (int row = 0; row <= c.ny; ++row)
        for (int col = 0; col <= c.nx; ++col) {
            const int n = sectionNode(c, col, row);
            S.XS(n) = col * H;
            S.YS(n) = row * H;
        }
    std::vector<int> edge;  // section elements along the edge, for the bars
    for (int row = 0; row < c.ny; ++row)
        for (int col = 0; col < c.nx; ++col) {
            const int k = row * c.nx + col + 1;
            S.KON(1, k) = sectionNode(c, col, row);
            S.KON(2, k) = sectionNode(c, col + 1, row);
            S.KON(3, k) = sectionNode(c, col + 1, row + 1);
            S.KON(4, k) = sectionNode(c, col, row + 1);
            if (row == 0 || col == 0 || row == c.ny - 1 || col == c.nx - 1) edge.push_back(k);
        }
    S.NGRP = 1;
    S.IGFST(1) = 1;
    S.IGLST(1) = S.NELC;
    S.IPLC(1) = 1;
    S.PRG(1) = 0.2;
    S.SPRA(1) = 0.5;
    S.SPRB(1) = 0.5;

    S.NSS = static_cast<int>(edge.size());
    S.NBREC(1) = 1;
    S.NBG(1, 1) = S.NSS;
    for (int b = 1; b <= S.NSS; ++b) {
        const int k = edge[static_cast<std::size_t>(b - 1)];
        S.BX(b) = S.XS(S.KON(1, k)) + 0.5 * H;
        S.BY(b) = S.YS(S.KON(1, k)) + 0.5 * H;
        S.BA(b) = 2.01e-4;
        S.FYBAR(b) = 400.0;
    }
    S.THK = 6.0;
    S.NLAY = c.nlay;
    for (int s = 1; s <= S.NSS * S.NLAY; ++s) {
        S.SLIP1(s) = 6.0e-4;
        S.TAUMX(s) = 10.0;
        S.ALPB(s) = 0.4;
        S.RSLP2(s) = 1.0;
        S.RSLP3(s) = 1.67;
    }
    S.ALPHA0 = 1.0e-5;
    S.ES = 200000.0;
    S.PKN = 1.0e6;
    S.PCD1 = 3.0;
    S.PCD2 = 15.0;
    S.ITMAX = 30;

    S.NTIM = steps + 1;
    for (int k = 1; k <= S.NTIM; ++k) {
        S.TIMES(k) = k - 1.0;
        S.ETAB(1, k) = 30000.0;
        S.QTAB(1, k) = 2.9;
    }
    S.NTP = S.NPT;
}

// The temperatures of time point k at the section points.
inline void setTemperatures(const ModelStore& S, const Section& c, int k, Vec<double>& T) {
    for (int j = 1; j <= S.NPT; ++j) T(j) = temperature(c, k, S.XS(j), S.YS(j));
}

// The output files of a run, named after base.
inline FileSet openFiles(const std::string& base) {
    FileSet F;
    F.base = base;
    F.log = io::OutputFile::create(base + ".log");
    createResultFiles(F, base);
    return F;
}

// Least-squares slope of log(t) over log(n): the exponent p of t ~ n^p.
inline double slope(const std::vector<double>& n, const std::vector<double>& t) {
    const std::size_t m = n.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double x = std::log(n[i]), y = std::log(t[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

}  // namespace ts::bench
