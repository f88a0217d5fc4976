// A crack that closes and opens again, end to end.  The members of
// tests/data/input/reopening: a 0.2 x 0.2 m section, one lift held in full,
// joint strength 2.5 MPa; cooled by 10 K on day 1 (3 MPa of restraint
// stress: the joint cracks right through and opens to no stress), heated by
// 20 K on day 2 (it closes), cooled to 5 and 0 C on days 3 and 4 (it opens
// again).  A spring that opened to no stress carries
// no tension when it opens again, under every iteration; no spring carries
// more than the strength.  Before the joint law was mended, a reopening
// from a closed spring ran with the full stiffness as if the crack had
// healed: the member without bars carried +1.5 MPa and +3.0 MPa on days 3
// and 4 (initial iteration), the member with two bars across the joint up
// to 4.8 MPa, and up to 11 MPa under the secant iteration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/case_files.hpp"

namespace fs = std::filesystem;

namespace {

using e2e::ResultBlock;

constexpr double STRENGTH = 2.5;  // MPa, the joint strength of every time point

struct MemberRun {
    e2e::RunResult run;
    std::vector<ResultBlock> stress, opening;  // .scs, .dis
};

MemberRun runMember(const std::string& base, const std::string& iteration) {
    const fs::path src = e2e::dataDir() / "input" / "reopening";
    const fs::path dir = e2e::freshDir(base + "-" + (iteration.empty() ? "default" : iteration));
    for (const char* ext : {".cpi", ".cm", ".bar", ".par"}) fs::copy_file(src / (base + ext), dir / (base + ext));
    std::vector<std::string> args{base};
    if (!iteration.empty()) args.push_back("--iteration=" + iteration);
    MemberRun r{e2e::runProgram(dir, args), {}, {}};
    if (r.run.status == 0) {
        r.stress = e2e::readResults(dir / (base + ".scs"));
        r.opening = e2e::readResults(dir / (base + ".dis"));
    }
    return r;
}

// Every spring that has stood open without stress at the end of a step
// carries no tension at the end of any later step, and none carries more
// than the strength.  (The opening of a spring is the axial displacement of
// its top-face node: the other side of the joint is fixed.)
void expectNoTensionAfterOpeningThrough(const MemberRun& r, const std::string& what) {
    ASSERT_EQ(r.stress.size(), 4u) << what;
    ASSERT_EQ(r.opening.size(), 4u) << what;
    const std::size_t n = r.stress[0].values.size();
    std::vector<int> openedThrough(n, -1);  // the step it first stood open without stress
    for (std::size_t k = 0; k < r.stress.size(); ++k) {
        ASSERT_EQ(r.stress[k].values.size(), n) << what;
        ASSERT_EQ(r.opening[k].values.size(), n) << what;
        for (std::size_t i = 0; i < n; ++i) {
            const double s = r.stress[k].values[i];
            EXPECT_LE(s, STRENGTH) << what << ", day " << r.stress[k].time << ", spring " << i + 1;
            if (openedThrough[i] >= 0)
                EXPECT_LE(s, 0.0) << what << ", day " << r.stress[k].time << ", spring " << i + 1
                                  << " opened to no stress on day " << r.stress[openedThrough[i]].time;
            else if (s == 0.0 && r.opening[k].values[i] > 0.0)
                openedThrough[i] = static_cast<int>(k);
        }
    }
}

TEST(Reopening, AJointOpenedThroughCarriesNoTensionWhenItOpensAgain) {
    for (const char* base : {"reopen", "reopenbars"}) {
        for (const char* iteration : {"", "secant", "auto"}) {
            const std::string what = std::string(base) + (*iteration ? " --iteration=" : "") + iteration;
            const MemberRun r = runMember(base, iteration);
            ASSERT_EQ(r.run.status, 0) << what << "\n" << r.run.errors;
            expectNoTensionAfterOpeningThrough(r, what);
            if (*iteration) continue;
            // The history does what the member is for (default iteration):
            // open through to no stress, closed all over, open again.
            for (std::size_t i = 0; i < r.stress[0].values.size(); ++i) {
                EXPECT_EQ(r.stress[0].values[i], 0.0) << what << ", spring " << i + 1;
                EXPECT_GT(r.opening[0].values[i], 0.0) << what << ", spring " << i + 1;
                EXPECT_LT(r.stress[1].values[i], 0.0) << what << ", spring " << i + 1;
                for (std::size_t k : {2u, 3u}) {
                    EXPECT_GT(r.opening[k].values[i], 0.0) << what << ", day " << k + 1 << ", spring " << i + 1;
                    EXPECT_EQ(r.stress[k].values[i], 0.0) << what << ", day " << k + 1 << ", spring " << i + 1;
                }
            }
        }
    }
}

}  // namespace
