// RDINP: the file set, the log's name records, and the input stage as a whole.
#include <string>

#include "input_support.hpp"

namespace ts::test {
namespace {

TEST(CleanName, BlanksFromTheFirstQuoteOn) {
    struct Case {
        const char* nam;
        const char* clean;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"abc\"x\"y", "abc    "},  // the character before the quote stays
        {"\"abc", "    "},
        {" lead  ", " lead  "},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanName(c.nam), c.clean) << c.nam;
}

// The input set "name" copied into the temporary directory, without the
// files listed in leaveOut.
std::string copySet(const TempDir& dir, const std::string& name,
                    std::initializer_list<const char*> exts,
                    std::initializer_list<const char*> leaveOut = {}) {
    for (const char* ext : exts) {
        bool skip = false;
        for (const char* l : leaveOut) skip = skip || std::string(l) == ext;
        if (!skip) writeText(dir / (name + ext), fixture(name + ext));
    }
    return (dir / name).string();
}

std::string nameRecord(const std::string& s) {
    std::string r = "nam=" + s;
    r.resize(4 + 70, ' ');
    return r + "\n";
}

const char* const kResultExts[] = {".dis", ".scs", ".sss", ".nod", ".ele", ".pra"};

TEST(RDINP, ReadsTheWholeSetAndStartsEveryOutputAfresh) {
    TempDir dir;
    const std::string base = copySet(dir, "bars2g", {".cpi", ".cm", ".bar", ".par"});
    for (const char* ext : kResultExts) writeText(base + ext, "result of an earlier run\n");
    writeText(base + ".tpe", "an old history\n");
    // the quote ends the name: the files are those of base
    const std::string nam = base + "\"ignored";

    auto S = makeStore();
    {
        FileSet F;
        RDINP(*S, F, nam);
        EXPECT_EQ(F.base, base);
        EXPECT_TRUE(F.cpi && F.cm && F.bar && F.par);
        EXPECT_TRUE(F.log && F.dis && F.scs && F.sss && F.nod && F.ele && F.pra);
        EXPECT_EQ(F.tpe, nullptr);  // complete and closed
        EXPECT_EQ(F.tpePath, base + ".tpe");
        EXPECT_EQ(readText(F.tpePath), fixture("bars2g.tpe"));
    }  // the files close here

    EXPECT_EQ(readText(base + ".log"), nameRecord(nam) + nameRecord(base));
    for (const char* ext : kResultExts) EXPECT_EQ(readText(base + ext), "") << ext;
    // one item of each input file
    EXPECT_EQ(S->NTIM, 4);
    EXPECT_EQ(S->IGLST(2), 4);
    EXPECT_DOUBLE_EQ(S->BX(2), 150.0);
    EXPECT_EQ(S->ITMAX, 20);
}

TEST(RDINP, WithoutBarsTheBarFileMayBeMissing) {
    TempDir dir;
    const std::string base = copySet(dir, "sq9", {".cpi", ".cm", ".par"});
    auto S = makeStore();
    FileSet F;
    RDINP(*S, F, base);
    EXPECT_EQ(S->NSS, 0);
    EXPECT_EQ(F.bar, nullptr);
    EXPECT_EQ(S->ITMAX, 10);
    EXPECT_EQ(readText(F.tpePath), fixture("sq9.tpe"));
}

void runInput(const std::string& nam) {
    auto S = makeStore();
    FileSet F;
    RDINP(*S, F, nam);
}

TEST(RDINP, MissingInputFilesAreNamed) {
    TempDir dir;
    const std::string base = copySet(dir, "bars2g", {".cpi", ".cm", ".bar", ".par"}, {".bar"});
    EXPECT_INPUT_STOP(runInput(base), "cannot open input file .*/bars2g\\.bar");

    // A missing section mesh is reported before anything is read, and the
    // results of an earlier run stay as they were.
    std::filesystem::remove(base + ".cm");
    writeText(base + ".dis", "result of an earlier run\n");
    EXPECT_INPUT_STOP(runInput(base), "cannot open input file .*/bars2g\\.cm");
    EXPECT_EQ(readText(base + ".dis"), "result of an earlier run\n");
    EXPECT_FALSE(std::filesystem::exists(base + ".log"));
}

TEST(RDINP, RejectsInputThatFailsTheCheck) {
    TempDir dir;
    const std::string base = copySet(dir, "bars2g", {".cpi", ".cm", ".bar", ".par"});
    writeText(base + ".par", replaceLine(fixture("bars2g.par"), 1, "   900.000        -2"));
    EXPECT_INPUT_STOP(runInput(base), "INPUT ERROR in .*/bars2g\\.par, line 1, columns 11-20: NLAY = -2 layers");
}

}  // namespace
}  // namespace ts::test
