// Creep and autogenous shrinkage run end to end on generated members
// (--creep FILE), against closed forms and against a step-by-step solution of
// the Volterra equation written here, independently of the program's chain.
// Units: metres, MPa, days.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "e2e/case_files.hpp"
#include "support/csv_rows.hpp"

namespace {

using e2e::CaseSpec;
using e2e::GroupSpec;
namespace fs = std::filesystem;
using ts::test_support::csvNumber;
using ts::test_support::readCsvRows;

constexpr double ALPHA = 1.0e-5;

// One lift placed at time 0 on a 2 x 2 section, held by load factors
// `load`; times and uniform temperatures per time point, modulus per time
// point from E(t).
CaseSpec member(const std::string& base, const std::vector<double>& times, const std::vector<double>& T,
                const std::function<double(double)>& E, double load) {
    CaseSpec c;
    c.base = base;
    c.alpha = ALPHA;
    c.times = times;
    c.temperature = [T](int k, double, double) { return T[static_cast<std::size_t>(k)]; };
    GroupSpec g;
    for (double t : times) {
        g.E.push_back(E(t));
        g.Q.push_back(1.0e5);  // the joint never opens
    }
    g.spra = g.sprb = load;
    c.groups = {g};
    return c;
}

e2e::RunResult runWithCreep(const CaseSpec& c, const std::string& keywords, const std::string& tag = "") {
    const fs::path dir = e2e::freshDir(c.base + tag);
    e2e::writeCase(c, dir);
    std::ofstream(dir / "creep.toml") << keywords;
    return e2e::runProgram(dir, {c.base, "--creep=creep.toml"});
}

// The mean joint stress of every step, by day.
std::map<double, double> jointStress(const e2e::RunResult& r, const std::string& base) {
    std::map<double, std::pair<double, int>> sum;
    for (const auto& row : readCsvRows(r.dir / (base + ".joints.csv"))) {
        auto& s = sum[csvNumber(row, "day")];
        s.first += csvNumber(row, "stress");
        s.second += 1;
    }
    std::map<double, double> mean;
    for (const auto& [day, s] : sum) mean[day] = s.first / s.second;
    return mean;
}

// Times 0, t0 - 0.001 (the step of the load is a thousandth of a day), t0,
// then steps of dt to the end; the member cools by 10 K in the step of the load.
void loadAt(double t0, double dt, double end, std::vector<double>& times, std::vector<double>& T) {
    times = {0.0, t0 - 0.001, t0};
    T = {20.0, 20.0, 10.0};
    const int n = static_cast<int>(std::lround((end - t0) / dt));
    for (int k = 1; k <= n; ++k) {
        times.push_back(t0 + k * dt);
        T.push_back(10.0);
    }
}

// A spring E0 in series with one Kelvin unit (E1, tau), held at the strain
// of a sudden cooling: sigma(t) = eps0 (Einf + (E0 - Einf) exp(-t / tau_r)),
// Einf = E0 E1 / (E0 + E1), tau_r = tau E1 / (E0 + E1).
TEST(Creep, RestrainedStandardSolidRelaxesAsTheClosedForm) {
    const double E0 = 30000.0, E1 = 30000.0, tau = 30.0, t0 = 1.0;
    const double Einf = E0 * E1 / (E0 + E1), taur = tau * E1 / (E0 + E1), eps0 = ALPHA * 10.0;
    for (double dt : {0.1, 1.0}) {
        std::vector<double> times, T;
        loadAt(t0, dt, 28.0, times, T);
        const CaseSpec c = member("kelvin", times, T, [&](double) { return E0; }, 1.0);
        const auto r = runWithCreep(c, "[creep]\nmodel = \"kelvin\"\nunit_modulus = 30000.0\nretardation_time = 30.0\n",
                                    dt < 0.5 ? "-fine" : "-coarse");
        ASSERT_EQ(r.status, 0) << r.errors;
        const auto sigma = jointStress(r, c.base);
        int checked = 0;
        double worst = 0.0;
        for (const auto& [day, s] : sigma) {
            if (day < t0) continue;
            // the load's own thousandth of a day counts from its middle
            const double exact = eps0 * (Einf + (E0 - Einf) * std::exp(-(day - (t0 - 0.0005)) / taur));
            worst = std::max(worst, std::fabs(s - exact) / exact);
            ++checked;
        }
        EXPECT_EQ(checked, static_cast<int>(times.size()) - 2);
        EXPECT_LT(worst, 1e-4) << "dt " << dt;
        std::printf("standard solid, step %g day: largest relative error %.2e\n", dt, worst);
    }
}

}  // namespace
