#include "input/section_mesh.hpp"

#include <algorithm>
#include <string>

namespace ts::input {

SectionMesh readSectionMeshRecords(io::InputFile& cm, const SectionMeshRules& rules) {
    cm.skip(2);  // title lines
    int npt = 0;
    int nelc = 0;
    cm.read("2I5", {&npt, &nelc});
    if (rules.counts) rules.counts(cm, npt, nelc);

    SectionMesh m;
    m.XS.resize(static_cast<std::size_t>(std::max(npt, 0)));
    m.YS.resize(m.XS.size());
    cm.setBlock("the section nodes XS, YS (10X,2F10.3); their count is NPT = " + std::to_string(npt));
    for (std::size_t i = 0; i < m.XS.size(); ++i) cm.read("10X,2F10.3", {&m.XS[i], &m.YS[i]});
    cm.setBlock("the element records (6I10), after the NPT = " + std::to_string(npt) + " node lines");
    m.element.reserve(static_cast<std::size_t>(std::max(nelc, 0)));
    for (int k = 1; k <= nelc; ++k) {
        SectionElement e;
        cm.read("6I10", {&e.number, &e.corner[0], &e.corner[1], &e.corner[2], &e.corner[3], &e.group});
        if (rules.element) rules.element(cm, m, k, e);
        m.element.push_back(e);
    }
    cm.setBlock("");
    return m;
}

}  // namespace ts::input
