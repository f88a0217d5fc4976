// Output files, the console and flushing on a fatal stop.
#include <gtest/gtest.h>

#include <string>

#include "io/fatal.hpp"
#include "io/io_test_util.hpp"
#include "io/records.hpp"

namespace ts::io {
namespace {

TEST(OutputFile, WritesLinesAndRewritesFromTheStart) {
    const auto dir = testing::freshDir("write");
    const auto path = (dir / "case.dis").string();
    {
        // The inner block ends this first file, with two records in it, before the same path is
        // created again.
        auto f = OutputFile::create(path);
        f->write("F10.3", {12345.0});
        f->write("F10.3", {1.0});
    }
    auto f = OutputFile::create(path);  // an existing file starts again empty
    EXPECT_EQ(f->name(), path);
    f->write("F10.3", {2.0});
    // With no values the record still goes out: the first field finds nothing to print, so the
    // line is empty.
    f->write("7E12.3", {});
    // Three values meet two fields, so the list starts again on a new line: "  1  2", then "  3".
    f->write("2I3", {1LL, 2LL, 3LL});
    f->close();
    f->close();  // a second close does nothing
    EXPECT_EQ(testing::slurp(path), "     2.000\n\n  1  2\n  3\n");
}

TEST(OutputFile, FlushMakesRecordsVisible) {
    const auto dir = testing::freshDir("flush");
    const auto path = dir / "case.tpe";
    auto f = OutputFile::create(path.string());
    f->write("I5,F10.3,I5", {0LL, 0.5, 10LL});
    f->flush();
    // f is still open here, so the text can only have reached the disk through the flush.
    EXPECT_EQ(testing::slurp(path), "    0     0.500   10\n");
    f->write("A", {std::string("x")});
    // Names no file: the record just written to f has to come out because f is among the open
    // ones.
    flushAll();
    EXPECT_EQ(testing::slurp(path), "    0     0.500   10\nx\n");
}

TEST(OutputFile, WriteAfterCloseIsAProgrammingError) {
    const auto dir = testing::freshDir("closed");
    auto f = OutputFile::create((dir / "x").string());
    f->close();
    EXPECT_THROW(f->write("I1", {1LL}), std::logic_error);
}

TEST(OutputFileDeath, FatalStopFlushesEveryOpenFile) {
    const auto dir = testing::freshDir("fatal");
    const auto dis = dir / "case.dis";
    const auto sss = dir / "case.sss";
    // The block runs in a child process. 1X and F10.3 put six blanks before 2.000, and the console
    // record must precede the stop message.
    EXPECT_FATAL("^      2\\.000 Day\n WRONG 3\n$", {
        static auto a = OutputFile::create(dis.string());
        static auto b = OutputFile::create(sss.string());
        a->write("F10.3", {2.0});
        b->write("F10.3", {2.0});
        b->write("7E12.3", {});
        OutputFile::console().write("1X,F10.3,\" Day\"", {2.0});
        ts::fatalStop("WRONG 3");
    });
    // The parent reads what the child left. The child itself calls neither flush nor close.
    EXPECT_EQ(testing::slurp(dis), "     2.000\n");
    EXPECT_EQ(testing::slurp(sss), "     2.000\n\n");
}

TEST(OutputFileDeath, CreateFailureNamesTheFile) {
    const auto dir = testing::freshDir("nodir");
    const auto path = (dir / "no" / "such" / "case.log").string();
    EXPECT_FATAL("cannot create output file .*no/such/case\\.log", OutputFile::create(path));
}

TEST(Console, WritesToStandardOutput) {
    ::testing::internal::CaptureStdout();
    OutputFile::console().write("1X,F10.3,\" Day\"", {1.5});
    // Without this the record could still sit in a buffer when the capture ends.
    OutputFile::console().flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "      1.500 Day\n");
}

}  // namespace
}  // namespace ts::io
