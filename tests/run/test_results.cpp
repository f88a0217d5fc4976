// Per-step result files: one time record and the values, seven per line, per
// step and file, appended step after step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "model/file_set.hpp"
#include "model/store.hpp"
#include "run/results.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace ts {
namespace {

namespace fs = std::filesystem;

// The three result files in a fresh directory of their own, left open.
struct ResultFiles {
    test_support::TempDir dir;
    FileSet F;
    explicit ResultFiles(const std::string& name) : dir("ts_results_" + name + "_") {
        F.base = (dir / "case").string();
        F.dis = io::OutputFile::create(F.base + ".dis");
        F.scs = io::OutputFile::create(F.base + ".scs");
        F.sss = io::OutputFile::create(F.base + ".sss");
    }
    std::string dis() const { return test_support::readText(F.base + ".dis"); }
    std::string scs() const { return test_support::readText(F.base + ".scs"); }
    std::string sss() const { return test_support::readText(F.base + ".sss"); }
};

// Two layers: the top solid layer is layer 3, nodes 2 NPT + 1 .. 3 NPT.
void setTopX(ModelStore& S, int i, double u) {
    const int n = S.NLAY * S.NPT + i;
    S.UDOF(3 * (n - 1) + 1) = u;
}

TEST(Wrres, SevenTopNodesFillOneLineAndAnEighthStartsAnother) {
    struct Case {
        int npt;
        std::string values;
    };
    const std::string seven =
        "  -0.125E-02  -0.200E-02  -0.300E-02  -0.400E-02  -0.500E-02  -0.600E-02   0.700E-02\n";
    for (const Case& c : {Case{7, seven}, Case{8, seven + "  -0.800E-02\n"}}) {
        auto S = makeStore();
        S->TIME = 2.0;
        S->NLAY = 2;
        S->NPT = c.npt;
        for (int i = 1; i <= c.npt; ++i) setTopX(*S, i, 0.001 * i);
        setTopX(*S, 1, 0.00125);
        setTopX(*S, 7, -0.007);  // reversed to positive
        // the layer below and the fixed copy above must not be read
        for (int k = 1; k <= 3 * 4 * c.npt; ++k)
            if (k % 3 != 1 || k <= 3 * 2 * c.npt || k > 3 * 3 * c.npt) S->UDOF(k) = 9.0;
        ResultFiles out("npt" + std::to_string(c.npt));
        WRRES(*S, out.F);
        EXPECT_EQ(out.dis(), "     2.000\n" + c.values) << c.npt;
    }
}

TEST(Wrres, JointAndBarFilesTakeComponentOneAndTheLastLayer) {
    auto S = makeStore();
    S->TIME = 2.0;
    S->NLAY = 2;
    S->NPT = 1;
    S->NPAIR = 2;
    S->PSIG(1, 1) = 1.5;
    S->PSIG(2, 1) = -0.031;
    S->PSIG(1, 2) = 77.0;  // other components are not written
    S->NSS = 2;
    S->RSLTC(1, 2) = 999.0;  // first layer
    S->RSLTC(2, 2) = 999.0;
    S->RSLTC(3, 2) = 150.0;  // last layer
    S->RSLTC(4, 2) = -20.5;
    S->RSLT(3, 2) = 1.0;  // the strain is not the result
    ResultFiles out("joint_bar");
    WRRES(*S, out.F);
    EXPECT_EQ(out.scs(), "     2.000\n   0.150E+01  -0.310E-01\n");
    EXPECT_EQ(out.sss(), "     2.000\n   0.150E+03  -0.205E+02\n");
}

TEST(Wrres, BlocksAreAppendedAndReadableAfterEveryStep) {
    // Without bars and pairs every file still gets a time record and one
    // empty line per step.
    auto S = makeStore();
    S->NLAY = 1;
    S->NPT = 1;
    S->NSS = 0;
    S->NPAIR = -1;
    ResultFiles out("append");
    S->TIME = 2.0;
    setTopX(*S, 1, -0.5);
    WRRES(*S, out.F);  // the files stay open: what is read was flushed
    EXPECT_EQ(out.dis(), "     2.000\n   0.500E+00\n");
    EXPECT_EQ(out.scs(), "     2.000\n\n");
    EXPECT_EQ(out.sss(), "     2.000\n\n");

    S->TIME = 10.5;
    setTopX(*S, 1, 0.25);
    WRRES(*S, out.F);
    EXPECT_EQ(out.dis(), "     2.000\n   0.500E+00\n    10.500\n  -0.250E+00\n");
    EXPECT_EQ(out.scs(), "     2.000\n\n    10.500\n\n");
    EXPECT_EQ(out.sss(), "     2.000\n\n    10.500\n\n");
}

}  // namespace
}  // namespace ts
