#pragma once
// The files of one run: the base name without its trailing blanks followed by
// the extension.  The input stage opens them all, in this order: ".log";
// ".cpi", ".cm", ".bar", ".par"; ".dis", ".scs", ".sss", ".nod", ".ele",
// ".pra", ".tpe".  Output files start empty in every run.
#include <memory>
#include <string>

#include "io/records.hpp"

namespace ts {

struct FileSet {
    std::string base;                         // cleaned base name, trailing blanks removed
    std::unique_ptr<io::OutputFile> log;      // run log
    std::unique_ptr<io::InputFile> cpi;       // analysis parameters and history
    std::unique_ptr<io::InputFile> cm;        // section mesh
    std::unique_ptr<io::InputFile> bar;       // bars
    std::unique_ptr<io::InputFile> par;       // extrusion file
    std::unique_ptr<io::OutputFile> dis;      // axial displacements of the top face
    std::unique_ptr<io::OutputFile> scs;      // joint spring stresses
    std::unique_ptr<io::OutputFile> sss;      // last-layer bar stresses
    std::unique_ptr<io::OutputFile> nod;      // node coordinates (step 1)
    std::unique_ptr<io::OutputFile> ele;      // solid connectivity (step 1)
    std::unique_ptr<io::OutputFile> pra;      // model summary (step 1)
    std::unique_ptr<io::OutputFile> tpe;      // temperature history, written by the input stage
    std::string tpePath;                      // read back by the step loop
};

}  // namespace ts
