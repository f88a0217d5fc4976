// The cases of a study: every grid point, and for each, with random
// variables, its mean case and the samples (the same samples at every grid
// point, so that the grid's effects are not blurred by the scatter).
#include <cstdio>
#include <sstream>

#include "study/study.hpp"

namespace ts::study {

namespace {

std::string memberText(const toml::table& doc) {
    std::ostringstream out;
    // fifteen digits: 0.6 stays 0.6, as the engineer wrote it
    const auto flags = toml::toml_formatter::default_flags | toml::format_flags::relaxed_float_precision;
    out << "# a case of a study: the base member file with the study's values\n" << toml::toml_formatter{doc, flags} << "\n";
    return out.str();
}

}  // namespace

std::vector<Case> expandStudy(const Study& s) {
    // grid points: an index into each axis's rows, the first axis slowest
    std::vector<std::vector<std::size_t>> points{{}};
    for (const GridAxis& g : s.grids) {
        std::vector<std::vector<std::size_t>> next;
        for (const auto& p : points) {
            for (std::size_t r = 0; r < g.rows.size(); ++r) {
                next.push_back(p);
                next.back().push_back(r);
            }
        }
        points = std::move(next);
    }
    std::vector<RandomLaw> laws;
    for (const RandomVariable& v : s.randoms) laws.push_back(v.law);
    const auto samples = s.randoms.empty() ? std::vector<std::vector<double>>{} : drawSamples(laws, s.sampling);

    std::vector<Case> cases;
    const std::size_t perPoint = s.randoms.empty() ? 1 : samples.size() + (s.meanCase ? 1 : 0);
    const std::size_t total = points.size() * perPoint;
    const int width = total >= 10000 ? 5 : 4;
    toml::table fixed = s.member;
    for (const FixedValue& f : s.fixed) setKeyPath(fixed, f.path, *f.value.get(0));
    for (std::size_t p = 0; p < points.size(); ++p) {
        toml::table doc = fixed;
        Case base;
        base.gridPoint = static_cast<int>(p + 1);
        for (std::size_t a = 0; a < s.grids.size(); ++a) {
            const GridAxis& g = s.grids[a];
            const toml::array& row = g.rows[points[p][a]];
            for (std::size_t k = 0; k < g.keys.size(); ++k) {
                setKeyPath(doc, g.paths[k], *row.get(k));
                base.values.emplace_back(g.keys[k], valueText(*row.get(k)));
            }
        }
        auto add = [&](Case c, const toml::table& d) {
            c.number = static_cast<int>(cases.size() + 1);
            char id[32];
            std::snprintf(id, sizeof id, "case-%0*d", width, c.number);
            c.id = id;
            c.memberText = memberText(d);
            cases.push_back(std::move(c));
        };
        if (s.randoms.empty()) {
            add(base, doc);
            continue;
        }
        auto withValues = [&](CaseKind kind, auto valueOf) {
            Case c = base;
            c.kind = kind;
            toml::table d = doc;
            for (std::size_t v = 0; v < s.randoms.size(); ++v) {
                const double x = valueOf(v);
                setKeyPath(d, s.randoms[v].path, toml::value<double>(x));
                c.values.emplace_back(s.randoms[v].key, valueText(toml::value<double>(x)));
            }
            add(c, d);
        };
        if (s.meanCase) withValues(CaseKind::Mean, [&](std::size_t v) { return laws[v].central(); });
        for (const auto& row : samples) withValues(CaseKind::Sample, [&](std::size_t v) { return row[v]; });
    }
    return cases;
}

}  // namespace ts::study
