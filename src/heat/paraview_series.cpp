#include "heat/paraview_series.hpp"

#include <cstdio>
#include <filesystem>

namespace ts::heat {

namespace {

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

std::string grid(const HeatMesh& m, const List<double>& T, const List<char>& placed) {
    std::string s = "<?xml version=\"1.0\"?>\n"
                    "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
                    "<UnstructuredGrid>\n<Piece NumberOfPoints=\"" + std::to_string(m.nodes()) +
                    "\" NumberOfCells=\"" + std::to_string(m.element.size()) + "\">\n";
    s += "<PointData Scalars=\"temperature\">\n<DataArray type=\"Float64\" Name=\"temperature\" format=\"ascii\">\n";
    for (double v : T) s += number(v) + "\n";
    s += "</DataArray>\n</PointData>\n<CellData>\n<DataArray type=\"Int32\" Name=\"lift\" format=\"ascii\">\n";
    for (const Quad& q : m.element) s += std::to_string(q.lift) + "\n";
    s += "</DataArray>\n<DataArray type=\"Int32\" Name=\"placed\" format=\"ascii\">\n";
    for (char p : placed) s += std::string(p ? "1" : "0") + "\n";
    s += "</DataArray>\n</CellData>\n<Points>\n<DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
    for (int i = 1; i <= m.nodes(); ++i) s += number(m.x(i)) + " " + number(m.y(i)) + " 0\n";
    s += "</DataArray>\n</Points>\n<Cells>\n<DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
    for (const Quad& q : m.element) {
        // VTK numbers points from 0
        s += std::to_string(q.node[0] - 1) + " " + std::to_string(q.node[1] - 1) + " " + std::to_string(q.node[2] - 1) +
             " " + std::to_string(q.node[3] - 1) + "\n";
    }
    s += "</DataArray>\n<DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
    for (int e = 1; e <= m.element.size(); ++e) s += std::to_string(4 * e) + "\n";
    s += "</DataArray>\n<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
    for (int e = 1; e <= m.element.size(); ++e) s += "9\n";  // VTK_QUAD
    s += "</DataArray>\n</Cells>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
    return s;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> paraviewSeries(const std::string& base, const HeatMesh& mesh,
                                                                const HeatSchedule& when, const HeatHistory& h) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string stem = std::filesystem::path(base).filename().string();
    std::string pvd = "<?xml version=\"1.0\"?>\n<VTKFile type=\"Collection\" version=\"0.1\">\n<Collection>\n";
    for (int k = 1; k <= h.field.size(); ++k) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%04d.vtu", k);
        files.emplace_back(base + suffix, grid(mesh, h.field(k), h.placed(k)));
        pvd += "<DataSet timestep=\"" + number(when.times(k)) + "\" part=\"0\" file=\"" + stem + suffix + "\"/>\n";
    }
    pvd += "</Collection>\n</VTKFile>\n";
    files.emplace_back(base + ".pvd", pvd);
    return files;
}

}  // namespace ts::heat
