// The iterations of a step, end to end: the secant iteration and the
// automatic choice against the initial-stiffness iteration on the shipped
// examples, the reference sets and members whose joint softens or cracks
// through; the softening line and the equilibrium of the member at
// convergence worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "e2e/case_files.hpp"
#include "run/entry.hpp"
#include "support/console_capture.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::CaseSpec;
using e2e::GroupSpec;
using e2e::ResultBlock;

constexpr double E = 30000.0;
constexpr double ALPHA = 1.0e-5;


// Runs the program on the input set `base` already in dir, with an
// iteration option ("" for none).
e2e::RunResult runIn(const fs::path& dir, const std::string& base, const std::string& iteration) {
    std::vector<std::string> args{base};
    if (!iteration.empty()) args.push_back("--iteration=" + iteration);
    return e2e::runProgram(dir, args);
}

// Copies the input files of `base` from src into a fresh folder and runs it.
e2e::RunResult runCopy(const fs::path& src, const std::string& base, const std::string& iteration) {
    const fs::path dir = e2e::freshDir(base + "-" + (iteration.empty() ? "default" : iteration));
    for (const char* ext : {".cpi", ".cm", ".bar", ".par"})
        fs::copy_file(src / (base + ext), dir / (base + ext));
    return runIn(dir, base, iteration);
}

e2e::RunResult runWithIteration(const CaseSpec& c, const std::string& iteration) {
    const fs::path dir = e2e::freshDir(c.base + "-" + (iteration.empty() ? "default" : iteration));
    e2e::writeCase(c, dir);
    return runIn(dir, c.base, iteration);
}

std::vector<ResultBlock> results(const e2e::RunResult& r, const std::string& base, const char* ext) {
    return e2e::readResults(r.dir / (base + ext));
}

int notConverged(const e2e::RunResult& r) { return e2e::countOccurrences(r.console, "NOT CONVERGENCE"); }

// Every step of the stress files of b within 1 % of the largest stress of
// that step in a, but the steps excused(step) says why not; returns the
// number of steps checked.
template <class Excuse>
int expectStressesWithinOnePercent(const e2e::RunResult& a, const e2e::RunResult& b, const std::string& base, Excuse excused) {
    int checked = 0;
    for (const char* ext : {".scs", ".sss"}) {
        const auto ra = results(a, base, ext), rb = results(b, base, ext);
        EXPECT_EQ(ra.size(), rb.size()) << base << ext;
        if (ra.size() != rb.size()) return 0;
        for (std::size_t k = 0; k < ra.size(); ++k) {
            if (excused(static_cast<int>(k))) continue;
            ++checked;
            EXPECT_EQ(ra[k].values.size(), rb[k].values.size());
            double largest = 0.0;
            for (double v : ra[k].values) largest = std::max(largest, std::fabs(v));
            for (std::size_t i = 0; i < ra[k].values.size(); ++i) {
                EXPECT_NEAR(ra[k].values[i], rb[k].values[i], 0.01 * largest)
                    << base << ext << " step " << k + 1 << " item " << i + 1;
            }
        }
    }
    return checked;
}

// A joint spring the initial-stiffness iteration has marked as yielded (its stress
// below PKN times its opening) while in the secant run it is still elastic
// (stress = PKN times opening, to the printed digits): a correction pass of
// the initial-stiffness iteration overshot its strength and left the mark, though
// the converged stress stays below it.  The pairs around it then carry
// what it does not.
struct OvershootMark {
    std::vector<ResultBlock> sInitial, dInitial, sSecant, dSecant;
    double pkn = 1.0e6;
    bool operator()(int k, int n) const {
        const double si = sInitial[k].values[n - 1], di = pkn * dInitial[k].values[n - 1];
        const double ss = sSecant[k].values[n - 1], ds = pkn * dSecant[k].values[n - 1];
        const bool elastic = std::fabs(ss - ds) <= 2e-3 * std::fabs(ss) + 1e-6;
        const bool yielded = si < di - 2e-3 * std::fabs(di);
        return elastic && yielded;
    }
    bool anyIn(int k) const {
        for (int n = 1; n <= static_cast<int>(sInitial[k].values.size()); ++n)
            if ((*this)(k, n)) return true;
        return false;
    }
};

void expectSameFiles(const e2e::RunResult& a, const e2e::RunResult& b, const std::string& base) {
    EXPECT_EQ(a.console, b.console) << base << ": console";
    for (const char* ext : {".scs", ".sss", ".dis", ".log", ".pra", ".nod", ".ele"})
        EXPECT_EQ(e2e::readText(a.dir / (base + ext)), e2e::readText(b.dir / (base + ext))) << base << ext;
}

// Where the initial-stiffness iteration converges in every step, the automatic mode
// is the initial-stiffness iteration to the byte and the secant iteration agrees to
// 1 % of the step's largest stress.
TEST(Iteration, WhereTheInitialIterationConvergesAutoIsIdenticalAndSecantWithinOnePercent) {
    struct Set {
        fs::path dir;
        std::string base;
    };
    std::vector<Set> sets{{e2e::examplesDir() / "wall", "wall"}};
    for (const char* ref : {"sq9", "sq9free", "bars2g"}) sets.push_back({e2e::dataDir() / "reference" / ref, ref});
    for (const Set& s : sets) {
        const e2e::RunResult initial = runCopy(s.dir, s.base, "");
        ASSERT_EQ(initial.status, 0) << initial.console;
        ASSERT_EQ(notConverged(initial), 0) << s.base;
        // no option: no report of the iteration on standard error
        EXPECT_EQ(initial.errors.find("solved again"), std::string::npos) << s.base << initial.errors;
        const e2e::RunResult automatic = runCopy(s.dir, s.base, "auto");
        const e2e::RunResult secant = runCopy(s.dir, s.base, "secant");
        ASSERT_EQ(automatic.status, 0) << automatic.errors;
        ASSERT_EQ(secant.status, 0) << secant.errors;
        expectSameFiles(initial, automatic, s.base);
        EXPECT_NE(automatic.errors.find("0 not converged, 0 solved again"), std::string::npos) << automatic.errors;
        EXPECT_EQ(notConverged(secant), 0) << s.base;
        const OvershootMark mark{results(initial, s.base, ".scs"), results(initial, s.base, ".dis"),
                                 results(secant, s.base, ".scs"), results(secant, s.base, ".dis")};
        // The reference sets are excused nothing.  In the wall the six
        // footing-top pairs beside the wall (34-36, 42-44) carry such a mark
        // of the initial-stiffness iteration from day 7 on: the 15 steps before it
        // (days 0.25 to 6.5) are checked.
        auto excused = [&](int k) { return s.base == "wall" && mark.anyIn(k); };
        const int checked = expectStressesWithinOnePercent(initial, secant, s.base, excused);
        const int steps = static_cast<int>(mark.sInitial.size());
        EXPECT_EQ(checked, 2 * (s.base == "wall" ? 15 : steps)) << s.base;
        if (s.base == "wall") {
            for (int n : {34, 35, 36, 42, 43, 44}) EXPECT_TRUE(mark(steps - 1, n)) << "pair " << n;
        }
    }
}

// The cracking variant of the wall: the joint of the footing cracks at day
// 5.5 and the initial-stiffness iteration leaves 22 steps unconverged.
TEST(Iteration, CrackingWallConvergesWithTheSecantIteration) {
    const fs::path src = e2e::examplesDir() / "wall-cracking";
    const e2e::RunResult initial = runCopy(src, "wall-cracking", "initial");
    const e2e::RunResult secant = runCopy(src, "wall-cracking", "secant");
    const e2e::RunResult automatic = runCopy(src, "wall-cracking", "auto");
    for (const e2e::RunResult* r : {&initial, &secant, &automatic}) {
        ASSERT_EQ(r->status, 0) << r->errors;
        EXPECT_EQ(e2e::countOccurrences(r->console, " Day"), 35);
    }
    EXPECT_EQ(notConverged(initial), 22);
    EXPECT_EQ(notConverged(secant), 0) << secant.errors;
    EXPECT_EQ(notConverged(automatic), 0) << automatic.errors;
    // the run's summary counts what the console names
    EXPECT_NE(initial.errors.find("35 steps, 22 not converged"), std::string::npos) << initial.errors;
    EXPECT_NE(secant.errors.find("35 steps, " + std::to_string(notConverged(secant)) + " not converged"),
              std::string::npos)
        << secant.errors;
    // auto names every step it solved again, the 22 among them
    EXPECT_GE(e2e::countOccurrences(automatic.errors, "solved again from its start by the secant iteration"), 22);
    // up to day 5.25 (steps 1-10) nothing has cracked: both iterations agree
    const auto a = results(initial, "wall-cracking", ".scs"), b = results(secant, "wall-cracking", ".scs");
    for (int k = 0; k < 10; ++k) {
        double largest = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < a[k].values.size(); ++i) {
            largest = std::max(largest, std::fabs(a[k].values[i]));
            worst = std::max(worst, std::fabs(a[k].values[i] - b[k].values[i]));
        }
        EXPECT_LE(worst, 0.01 * largest) << "step " << k + 1;
    }
}

// A harsher member: the cracking wall held in full in every lift (restraint
// factors 1, 1) with an adiabatic rise of 45 K (make_wall.py --cracking
// --restraint 1,1 --rise 45).  The joint cracks nearly through and the initial-stiffness
// iteration leaves 25 steps unconverged.  The bars cross the joint, so no
// step is without an equilibrium: the secant iteration settles all but one
// (day 12.25, left at a measure of 0.0055 against 0.005) and names none as
// without equilibrium.  No pass leaves a mark: no spring carries more than
// the strength of the joint (at most the 28-day tensile strength, 2.9 MPa),
// as one would that a swing of the passes had closed and then reopened.
TEST(Iteration, HarsherMemberCrackedThroughConvergesOnItsBars) {
    const fs::path src = e2e::dataDir() / "input" / "wall-harsh";
    const e2e::RunResult initial = runCopy(src, "wall-cracking", "initial");
    const e2e::RunResult secant = runCopy(src, "wall-cracking", "secant");
    ASSERT_EQ(initial.status, 0) << initial.errors;
    ASSERT_EQ(secant.status, 0) << secant.errors;
    EXPECT_EQ(notConverged(initial), 25);
    EXPECT_LE(notConverged(secant), 1) << secant.errors;
    EXPECT_EQ(e2e::countOccurrences(secant.errors, "no equilibrium"), 0) << secant.errors;
    // the joint cracks nearly through: all but the springs at the top of the wall
    const std::size_t at = secant.errors.find("cracked joint springs: ");
    ASSERT_NE(at, std::string::npos) << secant.errors;
    EXPECT_GE(std::stoi(secant.errors.substr(at + 23)), 90) << secant.errors;
    for (const ResultBlock& b : results(secant, "wall-cracking", ".scs"))
        for (double s : b.values) EXPECT_LE(s, 2.9) << "day " << b.time;
}

// A 0.2 x 0.2 section of 4 x 4 elements, one group, held in full; the
// temperature of time point k is given.
CaseSpec heldMember(const std::string& base, int ntim) {
    CaseSpec c;
    c.base = base;
    c.nx = c.ny = 4;
    c.alpha = ALPHA;
    for (int k = 0; k < ntim; ++k) c.times.push_back(static_cast<double>(k));
    GroupSpec g;
    g.E.assign(ntim, E);
    g.Q.assign(ntim, 1.0e5);
    g.spra = g.sprb = 1.0;
    c.groups = {g};
    return c;
}

// Tributary area of section node n of the c.nx x c.ny grid.
double tributaryArea(const CaseSpec& c, int n) {
    const int i = (n - 1) % (c.nx + 1), j = (n - 1) / (c.nx + 1);
    const double dy = c.width / c.nx, dz = c.height / c.ny;
    return ((i == 0 || i == c.nx) ? dy / 2 : dy) * ((j == 0 || j == c.ny) ? dz / 2 : dz);
}

// The weak strip of the softening test: a gradient of zero mean bends the
// member, the top row of elements has a small joint strength.  Its pairs
// soften while the rest of the joint holds.
CaseSpec weakStrip(const std::string& base) {
    CaseSpec c = heldMember(base, 4);
    c.temperature = [](int k, double, double z) { return 20.0 - 4.0 * k * (z / 0.2 - 0.5); };
    c.elementGroup = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    c.groups.push_back(c.groups[0]);
    c.groups[1].Q.assign(4, 0.5);
    c.pcd1 = 5.0;
    c.pcd2 = 50.0;
    c.itmax = 200;
    return c;
}

// The stress of the softening law on its envelope at the opening d.
double envelope(double d, double R, double k, double pcd1, double pcd2) {
    const double dy = R / k, d1 = pcd1 * dy, d2 = pcd2 * dy, Rr = 0.25 * R;
    if (d < dy) return k * d;
    if (d < d1) return R + (d - dy) * (R - Rr) / (dy - d1);
    if (d < d2) return Rr + (d - d1) * Rr / (d1 - d2);
    return 0.0;
}

TEST(Iteration, SecantStressOfASofteningSpringLiesOnItsSofteningLine) {
    const CaseSpec c = weakStrip("strip");
    const e2e::RunResult run = runWithIteration(c, "secant");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(notConverged(run), 0);
    const auto scs = results(run, c.base, ".scs"), dis = results(run, c.base, ".dis");
    ASSERT_EQ(scs.size(), 3u);
    const double R = 0.5;
    int onTheLine = 0;
    for (int n = c.npt() - c.nx; n <= c.npt(); ++n) {  // the top fibre
        double reached = 0.0;                           // the opening of the earlier steps
        for (std::size_t k = 0; k < scs.size(); ++k) {
            const double d = dis[k].values[n - 1], s = scs[k].values[n - 1];
            if (d >= reached && d > R / c.pkn) {  // opening further, past its yield opening
                // printed to four figures: the opening to 5e-4 of itself
                const double slope = (R - 0.25 * R) / ((c.pcd1 - 1.0) * R / c.pkn);
                EXPECT_NEAR(s, envelope(d, R, c.pkn, c.pcd1, c.pcd2), 2e-3 * R + slope * 5e-4 * d)
                    << "node " << n << " step " << k + 1;
                ++onTheLine;
            }
            reached = std::max(reached, d);
        }
    }
    EXPECT_GE(onTheLine, 3 * (c.nx + 1));  // every top-fibre pair softens in every step
}

// Equilibrium at convergence: the forces of the joint springs at the fixed
// copy of the joint face carry the axial force (zero: the gradient has zero
// mean) and the moment applied at the beam node, which for the held member
// is the resultant of -E alpha dT: 4 k E alpha I / h in step k.
TEST(Iteration, JointForcesBalanceTheLoadAtTheBeamNodeForBothIterations) {
    const CaseSpec c = weakStrip("balance");
    const double I = c.width * std::pow(c.height, 3) / 12.0;
    for (const char* iteration : {"initial", "secant"}) {
        const e2e::RunResult run = runWithIteration(c, iteration);
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(notConverged(run), 0) << iteration;
        const auto scs = results(run, c.base, ".scs");
        for (std::size_t k = 0; k < scs.size(); ++k) {
            double N = 0.0, M = 0.0, magnitude = 0.0;
            for (int n = 1; n <= c.npt(); ++n) {
                const double f = scs[k].values[n - 1] * tributaryArea(c, n);
                N += f;
                M += f * (c.nodeZ(n) - c.height / 2);
                magnitude += std::fabs(f);
            }
            const double applied = 4.0 * (k + 1) * E * ALPHA * I / c.height;
            // The measure compares the residual of every equation with the
            // largest internal-force norm, which the solids dominate; the
            // joint's share of a converged residual is a few times the
            // tolerance 0.001.
            EXPECT_NEAR(M, applied, 5e-3 * applied) << iteration << " step " << k + 1;
            EXPECT_NEAR(N, 0.0, 5e-3 * magnitude) << iteration << " step " << k + 1;
        }
    }
}

// The reactions the joint and the bars give at the end of every step of a
// run made in this process: the internal forces at the restrained axial
// dofs of the fixed copy of the joint face (the springs) and of the held bar
// ends (the bar and the bond at its end), their moment about the beam axis,
// and the loads applied at the beam node so far.
struct Reactions {
    double springN = 0, springM = 0, barN = 0, barM = 0;
    double appliedN = 0, appliedM = 0;
    double magnitude = 0;  // the sum of the reactions' magnitudes
    bool converged = false;
};

std::vector<Reactions> reactionsOfRun(const CaseSpec& c, ts::Iteration strategy) {
    const fs::path dir = e2e::freshDir(c.base + "-reactions");
    e2e::writeCase(c, dir);
    ts::RunOptions options;
    options.base = c.base;
    options.iteration.strategy = strategy;
    options.extras.extras = false;
    std::vector<Reactions> steps;
    double N = 0, M = 0;
    auto observe = [&](const ts::ModelStore& S) {
        // the beam-node loads of the step (they are increments)
        N += S.FLOAD(S.LDOF(1));
        M += S.FLOAD(S.LDOF(2));
        Reactions r;
        r.appliedN = N;
        r.appliedM = M;
        r.converged = S.ITER == 0;
        const int fixedCopy = (S.NLAY + 1) * S.NPT, heldBars = S.NNODE + S.NSNODE - S.NSS;
        for (int n = 1; n <= S.NNODE + S.NSNODE; ++n) {
            const int q = S.IEQ(3 * n - 2);
            if (S.IB(1, n) == 0 || q == 0) continue;
            const double f = S.FINTE(q), arm = S.CZ(n) - S.YCS;
            r.magnitude += std::fabs(f);
            if (n > fixedCopy && n <= S.NNODE) r.springN += f, r.springM += f * arm;
            else if (n > heldBars) r.barN += f, r.barM += f * arm;
            else ADD_FAILURE() << "restrained axial dof at node " << n;
        }
        steps.push_back(r);
    };
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    int status = -1;
    ts::test_support::console([&] { status = ts::runAnalysis(options, observe); });
    fs::current_path(here);
    EXPECT_EQ(status, 0);
    return steps;
}

// Equilibrium at convergence with bars: the weak strip with two bars in the
// top fibre and two in the bottom one.  The spring forces at the fixed copy
// and the forces at the held bar ends balance the axial force and the moment
// applied at the beam node, for both iterations, in every step; the bars
// carry a share of the moment worth checking.
TEST(Iteration, JointAndBarReactionsBalanceTheBeamNodeLoadsForBothIterations) {
    CaseSpec c = weakStrip("balancebars");
    c.bars = {{0.04, 0.03, 2.0e-4}, {0.16, 0.03, 2.0e-4}, {0.04, 0.17, 2.0e-4}, {0.16, 0.17, 2.0e-4}};
    c.groups[0].barCounts = {2};  // the bottom bars lie in group 1, the top ones in the weak strip
    c.groups[1].barCounts = {2};
    for (ts::Iteration strategy : {ts::Iteration::Initial, ts::Iteration::Secant}) {
        const std::vector<Reactions> steps = reactionsOfRun(c, strategy);
        ASSERT_EQ(steps.size(), 3u);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const Reactions& r = steps[k];
            SCOPED_TRACE((strategy == ts::Iteration::Initial ? "initial, step " : "secant, step ") +
                         std::to_string(k + 1));
            ASSERT_TRUE(r.converged);
            EXPECT_NEAR(r.springN + r.barN, -r.appliedN, 5e-3 * r.magnitude);
            EXPECT_NEAR(r.springM + r.barM, -r.appliedM, 5e-3 * std::fabs(r.appliedM));
            EXPECT_GT(std::fabs(r.barM), 0.05 * std::fabs(r.appliedM));
        }
    }
}

// Whole joint cracked: uniform cooling of a held member pulls every pair
// beyond its strength at once.  With bars held at the joint face they carry
// the restraint once the joint has gone; without bars nothing can.
CaseSpec cooledMember(const std::string& base, bool bars) {
    CaseSpec c = heldMember(base, 7);
    c.nx = c.ny = 2;
    c.temperature = [](int k, double, double) { return 20.0 - 2.0 * k; };
    c.groups[0].Q.assign(7, 1.0);  // cracks between 3 and 4 K of cooling
    c.itmax = 30;
    if (bars) {
        c.pkn = 1.0e8;
        c.bars = {{0.05, 0.05, 1.0e-4}, {0.15, 0.05, 1.0e-4}, {0.05, 0.15, 1.0e-4}, {0.15, 0.15, 1.0e-4}};
        c.groups[0].barCounts = {4};
    }
    return c;
}

TEST(Iteration, AWholeJointCrackedConvergesOnItsBarsOrIsNamedAsWithoutEquilibrium) {
    for (bool bars : {true, false}) {
        const CaseSpec c = cooledMember(bars ? "cooledbars" : "cooled", bars);
        const e2e::RunResult initial = runWithIteration(c, "initial");
        const e2e::RunResult secant = runWithIteration(c, "secant");
        ASSERT_EQ(initial.status, 0) << initial.errors;
        ASSERT_EQ(secant.status, 0) << secant.errors;
        const int left = notConverged(initial);
        const int leftSecant = notConverged(secant);
        const int named = e2e::countOccurrences(secant.errors, "no equilibrium");
        SCOPED_TRACE(std::string(bars ? "bars: " : "no bars: ") + initial.errors + secant.errors);
        EXPECT_GT(left, 0);
        // what the secant iteration leaves is named as without equilibrium
        EXPECT_EQ(leftSecant, named);
        if (bars) EXPECT_EQ(leftSecant, 0);
        else EXPECT_GT(named, 0);
    }
}

}  // namespace
