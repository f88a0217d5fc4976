#include "heat/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "input/input_errors.hpp"
#include "input/section_mesh.hpp"
#include "io/records.hpp"

namespace ts::heat {

namespace {

// Twice the signed area of the triangle a, b, c of the mesh's nodes.
double twiceArea(const input::SectionMesh& m, int a, int b, int c) {
    auto x = [&](int n) { return m.XS[static_cast<std::size_t>(n - 1)]; };
    auto y = [&](int n) { return m.YS[static_cast<std::size_t>(n - 1)]; };
    return (x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a));
}

// Every corner of a convex counter-clockwise quadrilateral turns left: the
// bilinear map then has a positive Jacobian everywhere.
bool convexCounterClockwise(const input::SectionMesh& m, const std::array<int, 4>& q) {
    for (int i = 0; i < 4; ++i) {
        if (twiceArea(m, q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0.0) return false;
    }
    return true;
}

int addNode(HeatMesh& m, double x, double y) {
    m.x.add(x);
    m.y.add(y);
    return m.nodes();
}

}  // namespace

HeatMesh readSectionMesh(const std::string& path, int NPT, int groups, const std::string& from) {
    input::SectionMeshRules rules;
    rules.counts = [&](const io::InputFile& cm, int npt, int nelc) {
        if (npt < 1 || nelc < 1) {
            input::reject(input::at(cm), "NPT = " + std::to_string(npt) + " nodes and NELC = " +
                                             std::to_string(nelc) + " elements: both must be at least 1");
        }
        if (npt != NPT) {
            input::reject(input::at(cm), "NPT = " + std::to_string(npt) + " nodes, but " + from +
                                             " gives NPT = " + std::to_string(NPT));
        }
    };
    rules.element = [&](const io::InputFile& cm, const input::SectionMesh& m, int, const input::SectionElement& e) {
        const std::string element = "element " + std::to_string(e.number);
        for (int n : e.corner) {
            if (n < 1 || n > NPT) {
                input::reject(input::at(cm), element + " has corner node " + std::to_string(n) +
                                                 ", outside the nodes 1.." + std::to_string(NPT));
            }
        }
        if (e.group < 1 || e.group > groups) {
            input::reject(input::at(cm), element + " belongs to lift " + std::to_string(e.group) + ", but " +
                                             from + " has the lifts 1.." + std::to_string(groups));
        }
        if (!convexCounterClockwise(m, e.corner)) {
            input::reject(input::at(cm),
                          element + " is not a convex quadrilateral with its corners counter-clockwise");
        }
    };
    auto cm = io::InputFile::open(path);
    const input::SectionMesh read = input::readSectionMeshRecords(*cm, rules);

    HeatMesh m;
    for (std::size_t i = 0; i < read.XS.size(); ++i) {
        m.x.add(read.XS[i]);
        m.y.add(read.YS[i]);
    }
    for (const input::SectionElement& e : read.element) m.element.add(Quad{e.corner, e.group});
    m.sectionNodes = NPT;
    return m;
}

void refineMesh(HeatMesh& mesh, int n) {
    if (n <= 1) return;
    List<Quad> coarse = mesh.element;
    List<Quad> fine;
    // node k/n of the way along the edge between corners a and b, keyed so
    // that both elements of a shared edge find the same node
    std::map<std::tuple<int, int, int>, int> edgeNode;
    for (const Quad& q : coarse) {
        auto at = [&](double r, double s) {  // bilinear map of (r, s) in [0, 1]^2
            const double w[4] = {(1 - r) * (1 - s), r * (1 - s), r * s, (1 - r) * s};
            double px = 0.0, py = 0.0;
            for (int c = 0; c < 4; ++c) {
                px += w[c] * mesh.x(q.node[c]);
                py += w[c] * mesh.y(q.node[c]);
            }
            return std::pair{px, py};
        };
        std::vector<int> grid((n + 1) * (n + 1));
        auto id = [&](int i, int j) -> int& { return grid[j * (n + 1) + i]; };
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const bool cornerI = i == 0 || i == n;
                const bool cornerJ = j == 0 || j == n;
                if (cornerI && cornerJ) {
                    id(i, j) = q.node[i == 0 ? (j == 0 ? 0 : 3) : (j == 0 ? 1 : 2)];
                    continue;
                }
                const auto [px, py] = at(double(i) / n, double(j) / n);
                if (!cornerI && !cornerJ) {
                    id(i, j) = addNode(mesh, px, py);
                    continue;
                }
                // on an edge: from corner a to corner b, position k of n
                int a = 0, b = 0, k = 0;
                if (j == 0) a = q.node[0], b = q.node[1], k = i;
                else if (j == n) a = q.node[3], b = q.node[2], k = i;
                else if (i == 0) a = q.node[0], b = q.node[3], k = j;
                else a = q.node[1], b = q.node[2], k = j;
                const auto key = a < b ? std::tuple{a, b, k} : std::tuple{b, a, n - k};
                auto found = edgeNode.find(key);
                if (found == edgeNode.end()) found = edgeNode.emplace(key, addNode(mesh, px, py)).first;
                id(i, j) = found->second;
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                fine.add(Quad{{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}, q.lift});
            }
        }
    }
    mesh.element = fine;
}

namespace {

// Sizes of `count` cells that grow by a constant ratio and add up to `total`.
std::vector<double> gradedCells(double total, int count) {
    const double ratio = 1.4;
    std::vector<double> h(static_cast<std::size_t>(count));
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += (h[static_cast<std::size_t>(i)] = std::pow(ratio, i));
    for (double& v : h) v *= total / sum;
    return h;
}

}  // namespace

List<int> addGroundBody(HeatMesh& mesh, const GroundBody& body) {
    double ymin = mesh.y(1), xmin = mesh.x(1), xmax = mesh.x(1), ymax = mesh.y(1);
    for (int i = 1; i <= mesh.nodes(); ++i) {
        ymin = std::min(ymin, mesh.y(i));
        ymax = std::max(ymax, mesh.y(i));
        xmin = std::min(xmin, mesh.x(i));
        xmax = std::max(xmax, mesh.x(i));
    }
    const double tol = 1e-9 * std::max({xmax - xmin, ymax - ymin, 1.0});
    // the section's nodes on its lowest line, by x
    std::vector<std::pair<double, int>> base;
    for (int i = 1; i <= mesh.nodes(); ++i) {
        if (std::abs(mesh.y(i) - ymin) <= tol) base.emplace_back(mesh.x(i), i);
    }
    std::sort(base.begin(), base.end());
    std::vector<double> xs;
    std::vector<int> topNode;
    const auto side = gradedCells(body.beyond, body.columns);
    double px = base.front().first;
    std::vector<double> left;
    for (double h : side) left.push_back(px -= h);
    for (auto it = left.rbegin(); it != left.rend(); ++it) xs.push_back(*it), topNode.push_back(0);
    for (const auto& [bx, node] : base) {
        if (!xs.empty() && std::abs(bx - xs.back()) <= tol) continue;  // coincident nodes
        xs.push_back(bx);
        topNode.push_back(node);
    }
    px = base.back().first;
    for (double h : side) xs.push_back(px += h), topNode.push_back(0);

    const auto rows = gradedCells(body.depth, body.rows);
    std::vector<double> ys{ymin};
    for (double h : rows) ys.push_back(ys.back() - h);
    const int nx = static_cast<int>(xs.size());
    std::vector<int> id(xs.size() * ys.size());
    for (std::size_t j = 0; j < ys.size(); ++j) {
        for (int i = 0; i < nx; ++i) {
            const bool shared = j == 0 && topNode[static_cast<std::size_t>(i)] != 0;
            id[j * xs.size() + i] = shared ? topNode[static_cast<std::size_t>(i)]
                                           : addNode(mesh, xs[static_cast<std::size_t>(i)], ys[j]);
        }
    }
    auto node = [&](int i, std::size_t j) { return id[j * xs.size() + static_cast<std::size_t>(i)]; };
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            mesh.element.add(Quad{{node(i, j + 1), node(i + 1, j + 1), node(i + 1, j), node(i, j)}, GROUND_LIFT});
        }
    }
    List<int> bottom;
    for (int i = 0; i < nx; ++i) bottom.add(node(i, ys.size() - 1));
    return bottom;
}

}  // namespace ts::heat
