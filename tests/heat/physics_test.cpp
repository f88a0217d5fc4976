// thermheat against closed forms: the adiabatic rise of a lift that loses no
// heat, a slab cooling by convection (series solution with the Biot number),
// a half-space with its surface held (erfc), and the heat balance of every
// sub-step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "heat/heat_cases.hpp"

using namespace heat_test;

namespace {

const char* SCHEMES[] = {"backward-euler", "crank-nicolson"};
const char* CAPACITIES[] = {"lumped", "consistent"};

std::string solution(const std::string& scheme, const std::string& capacity, double step) {
    return "[solution]\nstep = " + std::to_string(step) + "\nscheme = \"" + scheme + "\"\ncapacity = \"" + capacity +
           "\"\n";
}

double rise(double age) {  // the adiabatic rise of the adiabatic case below
    const double t = age - 0.2;
    return t <= 0.0 ? 0.0 : 40.0 * (1.0 - std::exp(-0.8 * std::pow(t, 1.3)));
}

}  // namespace

// A lift placed at day 0.5 on an irregular grid, no face losing heat: every
// node follows T0 + Q(age); before its placing every node follows the air.
TEST(HeatPhysics, AdiabaticLiftFollowsItsAdiabaticRise) {
    for (const char* scheme : SCHEMES) {
        for (const char* capacity : CAPACITIES) {
            const fs::path dir = freshDir(std::string(scheme) + "-" + capacity);
            GridCase g;
            g.xLines = {0.0, 0.13, 0.5, 0.61};
            g.yLines = {0.0, 0.2, 0.27, 0.6};
            g.times = {0.0, 0.25, 0.5, 0.75, 1.0, 1.6, 2.0, 3.5, 5.0, 7.0};
            g.placingPoint = {3};
            writeGridCase(g, dir);
            writeText(dir / "case.toml",
                      "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\n" +
                          solution(scheme, capacity, 0.1) +
                          "[[lift]]\nplacing_temperature = 15.0\ndensity = 2300\nspecific_heat = 950\n"
                          "conductivity = 1.9\nq_inf = 40\nrate = 0.8\nexponent = 1.3\nt0 = 0.2\n"
                          "[ambient]\nmean = 10\namplitude = 4\npeak = 0.3\n");
            const RunResult r = runHeat(dir);
            ASSERT_EQ(r.status, 0) << r.console;
            const auto rows = readCsv(dir / "h.csv");
            ASSERT_EQ(rows.size(), g.times.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const double day = rows[k][0];
                for (int n = 1; n <= g.nodes(); ++n) {
                    const double T = rows[k][static_cast<std::size_t>(n) + 1];
                    const double expected = day < 0.5 ? 10.0 + 4.0 * std::cos(2 * M_PI * (day - 0.3)) : 15.0 + rise(day - 0.5);
                    EXPECT_NEAR(T, expected, 1e-6 * std::abs(expected)) << scheme << " " << capacity << " day " << day << " node " << n;
                }
            }
        }
    }
}

namespace {

// Roots of zeta tan(zeta) = Bi, one in each interval (n pi, n pi + pi/2).
std::vector<double> biotRoots(double Bi, int count) {
    std::vector<double> roots;
    for (int n = 0; n < count; ++n) {
        double lo = n * M_PI + 1e-12, hi = n * M_PI + M_PI / 2 - 1e-12;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (mid * std::tan(mid) < Bi ? lo : hi) = mid;
        }
        roots.push_back(0.5 * (lo + hi));
    }
    return roots;
}

// Plane wall of half thickness L cooling from theta_i: theta/theta_i at x/L.
double slabSeries(double Bi, double Fo, double xOverL) {
    double sum = 0.0;
    for (double z : biotRoots(Bi, 6)) {
        sum += 4.0 * std::sin(z) / (2.0 * z + std::sin(2.0 * z)) * std::exp(-z * z * Fo) * std::cos(z * xOverL);
    }
    return sum;
}

}  // namespace

// A strip of 40 elements through a 1 m slab, insulated sides, films h = 4 on
// both faces (Bi = 1), from 100 C into air at 0 C.
TEST(HeatPhysics, SlabCoolingByConvectionMatchesTheBiotSeries) {
    const double L = 0.5, k = 2.0, rho = 2000.0, c = 1000.0, h = 4.0;
    const double alphaPerDay = k / (rho * c) * 86400.0;
    for (const char* scheme : SCHEMES) for (const char* capacity : CAPACITIES) {
        const fs::path dir = freshDir(std::string(scheme) + "-" + capacity);
        GridCase g;
        g.xLines = {0.0, 0.05};
        g.yLines = evenLines(0.0, 2 * L, 40);
        g.times = {0.0, 0.3, 0.6, 1.0, 2.0, 4.0};
        g.placingPoint = {1};
        writeGridCase(g, dir);
        writeText(dir / "case.toml",
                  "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\n" + solution(scheme, capacity, 0.005) +
                      "[[lift]]\nplacing_temperature = 100\ndensity = 2000\nspecific_heat = 1000\nconductivity = 2\n"
                      "q_inf = 0\n[ambient]\ntable = [[0, 0], [10, 0]]\n"
                      "[[boundary]]\nfaces = \"top\"\nh = 4\n[[boundary]]\nfaces = \"bottom\"\nh = 4\n");
        const RunResult r = runHeat(dir);
        ASSERT_EQ(r.status, 0) << r.console;
        const auto rows = readCsv(dir / "h.csv");
        for (std::size_t k2 = 1; k2 < rows.size(); ++k2) {
            const double Fo = alphaPerDay * rows[k2][0] / (L * L);
            const double centre = rows[k2][2 + 2 * 20];   // node on row 20 (y = L), first column
            const double surface = rows[k2][2 + 2 * 40];  // top row
            const double bottom = rows[k2][2];
            EXPECT_NEAR(centre, 100.0 * slabSeries(h * L / k, Fo, 0.0), 0.5) << scheme << " " << capacity << " Fo " << Fo;
            EXPECT_NEAR(surface, 100.0 * slabSeries(h * L / k, Fo, 1.0), 0.5) << scheme << " " << capacity << " Fo " << Fo;
            EXPECT_NEAR(bottom, surface, 1e-6) << "symmetry";
        }
    }
}

// A 3 m column with its top held at 0 C from 100 C: within the depth the heat
// has reached, T = 100 erf(d / (2 sqrt(alpha t))).
TEST(HeatPhysics, HalfSpaceWithHeldSurfaceMatchesErfc) {
    const double alphaPerDay = 2.0 / 2.0e6 * 86400.0;
    for (const char* scheme : SCHEMES) for (const char* capacity : CAPACITIES) {
        const fs::path dir = freshDir(std::string(scheme) + "-" + capacity);
        GridCase g;
        g.xLines = {0.0, 0.02};
        g.yLines = evenLines(-3.0, 0.0, 150);
        g.times = {0.0, 0.5, 1.0, 2.0};
        g.placingPoint = {1};
        writeGridCase(g, dir);
        writeText(dir / "case.toml",
                  "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\n" + solution(scheme, capacity, 0.005) +
                      "[[lift]]\nplacing_temperature = 100\ndensity = 2000\nspecific_heat = 1000\nconductivity = 2\n"
                      "q_inf = 0\n[ambient]\nmean = 20\n[[boundary]]\nfaces = \"top\"\nfixed = 0\n");
        const RunResult r = runHeat(dir);
        ASSERT_EQ(r.status, 0) << r.console;
        const auto rows = readCsv(dir / "h.csv");
        for (std::size_t k = 1; k < rows.size(); ++k) {
            for (double depth : {0.04, 0.1, 0.2, 0.4, 0.8}) {
                const int row = 150 - static_cast<int>(std::lround(depth / 0.02));  // node row from the bottom
                const double T = rows[k][static_cast<std::size_t>(2 + 2 * row)];
                const double expected = 100.0 * std::erf(depth / (2.0 * std::sqrt(alphaPerDay * rows[k][0])));
                EXPECT_NEAR(T, expected, 1.0) << scheme << " " << capacity << " day " << rows[k][0] << " depth " << depth;
            }
        }
    }
}

// Driven by the temperature-adjusted age, an adiabatic lift follows
// dT/dt = Q'(tT) dtT/dt with dtT/dt = exp(13.65 - 4000 / (273 + T)),
// integrated here by fourth-order Runge-Kutta.
TEST(HeatPhysics, AdiabaticLiftOnEquivalentAgeFollowsTheArrheniusClock) {
    const fs::path dir = freshDir("equivalent");
    GridCase g;
    g.xLines = {0.0, 0.3, 0.6};
    g.yLines = {0.0, 0.4};
    g.times = {0.0, 0.5, 1.0, 2.0, 3.0, 5.0};
    g.placingPoint = {1};
    writeGridCase(g, dir);
    writeText(dir / "case.toml",
              "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\n[solution]\nstep = 0.002\n"
              "[[lift]]\nplacing_temperature = 10.0\ndensity = 2300\nspecific_heat = 950\nconductivity = 1.9\n"
              "q_inf = 40\nrate = 0.8\nexponent = 1.3\nt0 = 0.2\nequivalent_age = true\n[ambient]\nmean = 10\n");
    const RunResult r = runHeat(dir);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto rows = readCsv(dir / "h.csv");
    auto dRise = [](double te) {  // dQ/dte
        const double t = te - 0.2;
        return t <= 0.0 ? 0.0 : 40.0 * 0.8 * 1.3 * std::pow(t, 0.3) * std::exp(-0.8 * std::pow(t, 1.3));
    };
    auto clock = [](double T) { return std::exp(13.65 - 4000.0 / (273.0 + T)); };
    double T = 10.0, te = 0.0, t = 0.0;
    const double h = 1e-4;
    for (const auto& row : rows) {
        while (t < row[0] - 1e-12) {
            auto f = [&](double Tv, double tev) { return std::pair{dRise(tev) * clock(Tv), clock(Tv)}; };
            const auto k1 = f(T, te);
            const auto k2 = f(T + h / 2 * k1.first, te + h / 2 * k1.second);
            const auto k3 = f(T + h / 2 * k2.first, te + h / 2 * k2.second);
            const auto k4 = f(T + h * k3.first, te + h * k3.second);
            T += h / 6 * (k1.first + 2 * k2.first + 2 * k3.first + k4.first);
            te += h / 6 * (k1.second + 2 * k2.second + 2 * k3.second + k4.second);
            t += h;
        }
        for (std::size_t n = 2; n < row.size(); ++n) EXPECT_NEAR(row[n], T, 1e-3) << "day " << row[0];
    }
    EXPECT_GT(T, 10.0 + 40.0 * (1.0 - std::exp(-0.8 * std::pow(4.8, 1.3))) - 1e-3);  // warm concrete ages faster
}

// A column of two lifts with a film on its top face only: while lift 1
// stands alone its top loses the heat, once lift 2 covers it that face is
// inside and only the new top loses heat.  Each step's loss is
// dt h w (mean of the top face's temperatures at both ends of the step).
TEST(HeatPhysics, AFaceCoveredByTheNextLiftLosesNoMoreHeat) {
    const fs::path dir = freshDir("covered");
    GridCase g;
    g.xLines = {0.0, 0.1};
    g.yLines = evenLines(0.0, 1.0, 10);
    g.rowLift = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    g.times = {0.0, 0.5, 1.0, 1.5, 2.0, 2.5};
    g.placingPoint = {1, 3};
    writeGridCase(g, dir);
    writeText(dir / "case.toml",
              "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\nenergy = \"e.csv\"\n"
              "[solution]\nstep = 0.5\n[concrete]\nplacing_temperature = 20\ndensity = 2000\nspecific_heat = 1000\n"
              "conductivity = 2\nq_inf = 0\n[[lift]]\n[[lift]]\n[ambient]\nmean = 0\n[[boundary]]\nfaces = \"top\"\nh = 50\n");
    const RunResult r = runHeat(dir);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto T = readCsv(dir / "h.csv");
    const auto energy = readCsv(dir / "e.csv");
    ASSERT_EQ(energy.size(), 5u);
    auto topMean = [&](std::size_t k, int row) { return 0.5 * (T[k][2 + 2 * row] + T[k][3 + 2 * row]); };
    for (std::size_t k = 0; k < 5; ++k) {
        const int row = T[k + 1][0] <= 1.0 ? 5 : 10;  // the top of what stands in the step
        const double lost = 0.5 * 86400.0 * 50.0 * 0.1 * 0.5 * (topMean(k, row) + topMean(k + 1, row));
        EXPECT_NEAR(energy[k][4], lost, 1e-8 * lost) << "step to day " << T[k + 1][0];
    }
    EXPECT_LT(T[2][2 + 2 * 5], 15.0);  // lift 1's top had cooled before it was covered
    EXPECT_EQ(T[2][2 + 2 * 10], 20.0);  // lift 2 starts at its placing temperature
}

// Rules select faces by kind and coordinate range, a later rule over an
// earlier one: of the top, only the face within x = [0, 0.1] is held at 0 C
// (both its nodes); the rest of the top keeps the film of the first rule.
TEST(HeatPhysics, RulesSelectFacesByKindAndCoordinates) {
    const fs::path dir = freshDir("rules");
    GridCase g;
    g.xLines = {0.0, 0.1, 0.2};
    g.yLines = evenLines(0.0, 0.5, 5);
    g.times = {0.0, 0.5, 1.0};
    g.placingPoint = {1};
    writeGridCase(g, dir);
    writeText(dir / "case.toml",
              "mesh = \"case.cm\"\nparameters = \"case.cpi\"\nhistory = \"h.csv\"\nenergy = \"e.csv\"\n"
              "[[lift]]\nplacing_temperature = 40\ndensity = 2000\nspecific_heat = 1000\nconductivity = 2\nq_inf = 0\n"
              "[ambient]\nmean = 20\n[[boundary]]\nfaces = \"all\"\nh = 10\n"
              "[[boundary]]\nfaces = \"top\"\nx = [0.0, 0.1]\nfixed = 0\n");
    const RunResult r = runHeat(dir);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto T = readCsv(dir / "h.csv");
    const std::size_t top = 2 + 3 * 5;  // first node of the top row
    for (std::size_t k = 1; k < T.size(); ++k) {
        EXPECT_EQ(T[k][top], 0.0);
        EXPECT_EQ(T[k][top + 1], 0.0);
        EXPECT_GT(T[k][top + 2], 0.5);   // film, not held
        EXPECT_LT(T[k][top + 2], 40.0);
        EXPECT_GT(T[k][2 + 2], T[k][2]);  // the held face cools the left bottom corner more than the right
    }
    // nothing is generated: what the films and the held face take out comes out of store
    for (const auto& row : readCsv(dir / "e.csv")) EXPECT_NEAR(row[3] + row[4], 0.0, 1e-6 * std::abs(row[4]));
}
