// The wall example: thermheat fills the parameter file that thermstress
// then reads, touching nothing but the temperature blocks (and the tables
// when asked); the heat balance holds in every sub-step; the peak
// temperature hardly moves when the step and the mesh are halved.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "heat/heat_cases.hpp"

using namespace heat_test;

namespace {

fs::path copyWall(const std::string& name) {
    const fs::path dir = freshDir(name);
    for (const char* ext : {".cm", ".cpi", ".bar", ".par", ".toml"}) {
        fs::copy_file(examplesDir() / "wall" / ("wall" + std::string(ext)), dir / ("wall" + std::string(ext)));
    }
    return dir;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Marks the lines of the example's temperature blocks: the 11 lines (104
// nodes) after each "time point" heading of the temperature section.
std::vector<bool> temperatureBlockLines(const std::vector<std::string>& cpi) {
    std::vector<bool> in(cpi.size(), false);
    for (std::size_t i = 0; i < cpi.size(); ++i) {
        if (cpi[i].rfind("time point", 0) == 0) {
            for (std::size_t j = 1; j <= 11; ++j) in[i + j] = true;
        }
    }
    return in;
}

// The template with every temperature zeroed, so that all blocks must be written.
void zeroTemperatures(const fs::path& cpi) {
    auto l = lines(readText(cpi));
    const auto block = temperatureBlockLines(l);
    std::string text;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (block[i]) {
            const std::size_t values = l[i].size() / 8;
            l[i] = "";
            for (std::size_t v = 0; v < values; ++v) l[i] += "    0.00";
        }
        text += l[i] + "\n";
    }
    writeText(cpi, text);
}

double peakOf(const std::string& console) {
    std::smatch m;
    const bool found = std::regex_search(console, m, std::regex("highest temperature ([0-9.]+) C"));
    EXPECT_TRUE(found) << console;
    return found ? std::stod(m[1]) : 0.0;
}

}  // namespace

TEST(WallExample, FilledParameterFileChangesOnlyItsBlocksAndThermstressReadsIt) {
    for (const bool tables : {false, true}) {
        const fs::path dir = copyWall(tables ? "tables" : "temperatures");
        zeroTemperatures(dir / "wall.cpi");
        if (tables) {
            std::string toml = readText(dir / "wall.toml");
            toml.replace(toml.find("[concrete]"), 10,
                         "[tables]\nft_floor = 0.1\n\n[concrete]\ne28 = 30000\nft28 = 2.9\ns = 0.25\nfc28 = 38");
            writeText(dir / "wall.toml", toml);
        }
        const auto before = lines(readText(dir / "wall.cpi"));
        const RunResult heat = runHeat(dir, "wall.toml");
        ASSERT_EQ(heat.status, 0) << heat.console;
        const auto after = lines(readText(dir / "wall.cpi"));
        ASSERT_EQ(after.size(), before.size());
        const auto block = temperatureBlockLines(before);
        const auto history = readCsv(dir / "wall-heat.csv");
        ASSERT_EQ(history.size(), 36u);
        int changedBlocks = 0, changedTables = 0, k = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i > 0 && before[i - 1].rfind("time point", 0) == 0) ++k;
            if (block[i]) {
                // the block holds the history's temperatures, rounded in 10F8.2
                changedBlocks += after[i] != before[i];
                const std::size_t first = 10 * static_cast<std::size_t>(std::count(block.begin(), block.begin() + static_cast<long>(i), true) % 11);
                for (std::size_t v = 0; v * 8 < after[i].size(); ++v) {
                    const double T = std::stod(after[i].substr(8 * v, 8));
                    EXPECT_NEAR(T, history[static_cast<std::size_t>(k - 1)][2 + first + v], 0.005 + 1e-9);
                }
                continue;
            }
            if (after[i] == before[i]) continue;
            // outside the blocks only the tables may change, and only in
            // their value columns 6-25
            ASSERT_TRUE(tables) << "line " << i + 1 << " changed:\n" << before[i] << "\n" << after[i];
            ++changedTables;
            EXPECT_EQ(after[i].substr(0, 5), before[i].substr(0, 5)) << "line " << i + 1;
            EXPECT_EQ(after[i].size() > 25 ? after[i].substr(25) : "", before[i].size() > 25 ? before[i].substr(25) : "");
        }
        EXPECT_EQ(changedBlocks, 36 * 11);
        if (tables) {
            // The script wrote the same strengths (ft = 2.9 beta, at least
            // 0.1; fc = 38 beta) but E = 30000 beta; thermheat's modulus is
            // 30000 beta^0.5 from placing on.
            EXPECT_GT(changedTables, 0);
            std::size_t at = 0;
            while (after[at].rfind("YOUNG'S MODULUS", 0) != 0) ++at;
            at += 2;
            const double placed[3] = {0.0, 5.0, 12.0};
            for (int g = 0; g < 3; ++g) {
                at += 2;
                for (std::size_t kk = 0; kk < 36; ++kk, ++at) {
                    const double age = history[kk][0] - placed[g];
                    const double beta = age > 0.0 ? std::exp(0.25 * (1.0 - std::sqrt(28.0 / age))) : 0.0;
                    EXPECT_NEAR(std::stod(after[at].substr(5, 10)), 30000.0 * std::sqrt(beta), 0.0005) << "line " << at + 1;
                }
            }
        }

        const RunResult stress = runIn(dir, stressProgram(), "wall");
        ASSERT_EQ(stress.status, 0) << stress.console;
        std::size_t days = 0;
        for (std::size_t p = stress.console.find(" Day"); p != std::string::npos; p = stress.console.find(" Day", p + 1)) ++days;
        EXPECT_EQ(days, 35u);
        // with the stiffer young concrete of E28 beta^0.5 the joints crack
        if (!tables) EXPECT_EQ(stress.console.find("NOT CONVERGENCE"), std::string::npos);
    }
}

// Every sub-step: generated = stored + lost to 1e-6 of the largest; over the
// run, the heat generated is what the adiabatic rise of each lift's area gives.
TEST(WallExample, HeatBalanceHoldsInEveryStep) {
    struct Variant {
        const char* name;
        const char* edit;  // keyword text put in front of [concrete]
    } variants[] = {
        {"as-shipped", ""},
        {"backward-euler-lumped", "[solution]\nscheme = \"backward-euler\"\ncapacity = \"lumped\"\nstep = 0.1\n"},
        {"refined-equivalent-age", "[solution]\nrefine = 2\n"},
        {"ground-body", ""},
    };
    for (const Variant& v : variants) {
        const fs::path dir = copyWall(v.name);
        std::string toml = readText(dir / "wall.toml");
        toml.replace(toml.find("history ="), 0, "energy = \"energy.csv\"\n");
        toml.replace(toml.find("[concrete]"), 0, v.edit);
        if (std::string(v.name) == "refined-equivalent-age") toml.replace(toml.find("rate = 0.7"), 10, "rate = 0.7\nequivalent_age = true");
        if (std::string(v.name) == "ground-body") {
            toml.replace(toml.find("h = 3.0"), 7,
                         "[ground.body]\ndepth = 3.0\nbeyond = 2.0\nconductivity = 2.0\ndensity = 2000\nspecific_heat = 900");
        }
        writeText(dir / "wall.toml", toml);
        const RunResult r = runHeat(dir, "wall.toml");
        ASSERT_EQ(r.status, 0) << r.console;
        const auto rows = readCsv(dir / "energy.csv");
        ASSERT_GT(rows.size(), 100u);
        double generated = 0.0;
        for (const auto& row : rows) {
            const double gen = row[2], stored = row[3], lost = row[4];
            const double scale = std::max({std::abs(gen), std::abs(stored), std::abs(lost)});
            ASSERT_GT(scale, 0.0);
            EXPECT_LE(std::abs(gen - stored - lost), 1e-6 * scale) << v.name << " day " << row[0];
            generated += gen;
        }
        if (std::string(v.name) != "refined-equivalent-age") {
            // rho c Q(age at day 28) over the area of each lift
            auto Q = [](double age) { return 32.0 * (1.0 - std::exp(-0.7 * age)); };
            const double expected = 2.4e6 * (1.44 * Q(28.0) + 0.72 * Q(23.0) + 0.72 * Q(16.0));
            EXPECT_NEAR(generated, expected, 1e-9 * expected) << v.name;
        }
    }
}

// The example's peak with the default step and mesh against half the step
// on a mesh refined twice in each direction.
TEST(WallExample, PeakMovesLessThanAFifthOfAKelvinWhenStepAndMeshAreHalved) {
    const fs::path coarse = copyWall("coarse"), fine = copyWall("fine");
    std::string toml = readText(fine / "wall.toml");
    toml.replace(toml.find("[concrete]"), 0, "[solution]\nstep = 0.0208333333333\nrefine = 2\n\n");
    writeText(fine / "wall.toml", toml);
    const RunResult a = runHeat(coarse, "wall.toml"), b = runHeat(fine, "wall.toml");
    ASSERT_EQ(a.status, 0) << a.console;
    ASSERT_EQ(b.status, 0) << b.console;
    EXPECT_LT(std::abs(peakOf(a.console) - peakOf(b.console)), 0.2) << a.console << b.console;
    EXPECT_GT(peakOf(a.console), 18.0 + 5.0);  // the hydration heat shows
}

// The ParaView series, read back by VTK's own XML reader (python3-vtk9):
// one quad grid per time point holding the history's temperatures, the
// refined elements and the ground body included, lifts marked as placed.
TEST(WallExample, ParaviewSeriesIsReadByVtk) {
    const fs::path dir = copyWall("paraview");
    fs::create_directories(dir / "series");
    std::string toml = readText(dir / "wall.toml");
    toml.replace(toml.find("history ="), 0, "paraview = \"series/wall\"\n");
    toml.replace(toml.find("[concrete]"), 0, "[solution]\nrefine = 2\n\n");
    toml.replace(toml.find("h = 3.0"), 7,
                 "[ground.body]\ndepth = 3.0\nbeyond = 2.0\nconductivity = 2.0\ndensity = 2000\nspecific_heat = 900");
    writeText(dir / "wall.toml", toml);
    const RunResult r = runHeat(dir, "wall.toml");
    ASSERT_EQ(r.status, 0) << r.console;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.console, m, std::regex("([0-9]+) elements")));
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const RunResult check = runIn(dir, python, std::string(TS_HEAT_TESTS_DIR) + "/check_series.py series/wall.pvd wall-heat.csv 104 " + m[1].str());
    EXPECT_EQ(check.status, 0) << check.console;
    EXPECT_NE(check.console.find("series ok"), std::string::npos) << check.console;
}
