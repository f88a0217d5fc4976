#include "member/member_runs.hpp"

#include "support/files.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace member_test {

using ts::test_support::readText;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

RunResult runIn(const fs::path& dir, const std::string& program, const std::string& args) {
    const fs::path out = dir / ".out.txt", err = dir / ".err.txt";
    const std::string cmd = "cd '" + dir.string() + "' && '" + program + "' " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "' </dev/null";
    RunResult r;
    const int s = std::system(cmd.c_str());
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = readText(out);
    r.err = readText(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

RunResult thermrun(const fs::path& dir, const std::string& args) { return runIn(dir, TS_THERMRUN_BIN, args); }
std::string thermstressProgram() { return TS_STRESS_BIN; }
fs::path examplesDir() { return TS_EXAMPLES_DIR; }

Mesh readMesh(const fs::path& cm, const fs::path& bar) {
    Mesh m;
    const auto L = lines(readText(cm));
    const int npt = std::stoi(L.at(2).substr(0, 5)), nelc = std::stoi(L.at(2).substr(5, 5));
    for (int i = 0; i < npt; ++i) {
        const std::string& l = L.at(3 + i);
        m.x.push_back(std::stod(l.substr(10, 10)));
        m.y.push_back(std::stod(l.substr(20, 10)));
    }
    for (int k = 0; k < nelc; ++k) {
        const std::string& l = L.at(3 + npt + k);
        std::array<int, 5> e{};
        for (int c = 0; c < 5; ++c) e[c] = std::stoi(l.substr(10 + 10 * c, 10));
        m.element.push_back(e);
    }
    if (fs::exists(bar)) {
        for (const std::string& l : lines(readText(bar))) {
            m.bar.push_back({std::stod(l.substr(5, 10)), std::stod(l.substr(15, 10)), std::stod(l.substr(25, 10))});
        }
    }
    return m;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        try {
            v.push_back(std::stod(w));
        } catch (...) {
        }
    }
    return v;
}

}  // namespace member_test
