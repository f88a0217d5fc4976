// RDINP: the file set and the order of the input stage.
#include "input/rdinp.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace ts {

namespace {

std::string padTo(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Opens an input file when it is there.  The bar file may be missing when
// there are no bars.
std::unique_ptr<io::InputFile> openIfPresent(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return nullptr;
    return io::InputFile::open(path);
}

// Opens a file that was missing at its turn: InputFile::open reports it by
// name and ends the run.
void requireOpen(std::unique_ptr<io::InputFile>& f, const std::string& path) {
    if (!f) f = io::InputFile::open(path);
}

}  // namespace

std::string cleanName(const std::string& nam) {
    // The base name ends at the first double quote: the quote and everything
    // after it become blanks.  The character just before the quote is kept
    // as part of the name ("abc\"x" gives "abc"): the quote marks the end of
    // the name, not one character earlier.
    std::string clean = nam;
    const std::size_t quote = clean.find('"');
    if (quote != std::string::npos) {
        for (std::size_t i = quote; i < clean.size(); ++i) clean[i] = ' ';
    }
    return clean;
}

void readInput(ModelStore& S, FileSet& F, io::OutputFile& history) {
    readParameterFile(S, *F.cpi, history);
    readSectionMesh(S, *F.cm);
    // Without bars the bar file is never read, so it may be missing.
    if (S.NSS > 0) {
        requireOpen(F.bar, F.base + ".bar");
        readBarFile(S, *F.bar);
    }
    readExtrusionFile(S, *F.par);
    checkInput(S, F);
}

std::string fileBase(const std::string& NAM) {
    const std::string clean = cleanName(padTo(NAM, MXNAME));
    // the cleaned name without its trailing blanks (leading blanks stay)
    return clean.substr(0, clean.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blank
}

void createResultFiles(FileSet& F, const std::string& base) {
    F.dis = io::OutputFile::create(base + ".dis");
    F.scs = io::OutputFile::create(base + ".scs");
    F.sss = io::OutputFile::create(base + ".sss");
    F.nod = io::OutputFile::create(base + ".nod");
    F.ele = io::OutputFile::create(base + ".ele");
    F.pra = io::OutputFile::create(base + ".pra");
}

void RDINP(ModelStore& S, FileSet& F, const std::string& NAM) {
    const std::string raw = padTo(NAM, MXNAME);
    const std::string clean = cleanName(raw);
    // File names: the base followed by the extension.
    F.base = fileBase(NAM);
    const std::string& b = F.base;

    // The whole input is read and checked before any file is written: a
    // refused input leaves the files of an earlier run as they were.  The
    // temperature history is held in memory until then.
    F.cpi = io::InputFile::open(b + ".cpi");
    F.cm = io::InputFile::open(b + ".cm");
    F.bar = openIfPresent(b + ".bar");
    F.par = io::InputFile::open(b + ".par");
    auto history = io::OutputFile::inMemory(b + ".tpe");
    readInput(S, F, *history);

    F.log = io::OutputFile::create(b + ".log");
    F.log->write("'nam=',A70", {raw});
    F.log->write("'nam=',A70", {clean});
    createResultFiles(F, b);
    // The temperature history is complete: the step loop reads it back from
    // F.tpePath.
    F.tpePath = b + ".tpe";
    auto tpe = io::OutputFile::create(F.tpePath);
    tpe->append(history->text());
    tpe->close();
}

}  // namespace ts
