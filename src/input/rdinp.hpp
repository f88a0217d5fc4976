#pragma once
// Input stage: opens the file set, writes the two name records of the log,
// reads the parameter and history file (writing the temperature history file
// as it goes), the section mesh, bar and extrusion files, and checks the input
// against the capacities and the shape rules before any model is built.
#include <string>

#include "model/file_set.hpp"
#include "model/store.hpp"

namespace ts {

// Base name cleaning: from the first double quote on, the name holds blanks.
std::string cleanName(const std::string& nam);
// The base of the file names: the cleaned name (padded to 70 characters)
// without its trailing blanks.
std::string fileBase(const std::string& NAM);

// The whole input stage.  NAM is the argument as fetched (cut to 70
// characters).  Sets S.ITMAX and every input item.  Reads and checks the
// whole input before it creates any output file, so that a refused input
// leaves the files of an earlier run untouched.  Leaves every file open
// except the temperature history, which is complete and closed; its path is
// F.tpePath.  A missing ".bar" is accepted when NSS = 0 (F.bar null).
void RDINP(ModelStore& S, FileSet& F, const std::string& NAM);

// Reads and checks the opened input files F.cpi, F.cm, F.bar (null: opened
// here when there are bars), F.par; writes nothing but the temperature
// history, into history.  F.base names the files in messages.
void readInput(ModelStore& S, FileSet& F, io::OutputFile& history);

// Creates the step result and echo files (.dis .scs .sss .nod .ele .pra) of
// base, each empty, so that no result of an earlier run survives this one.
void createResultFiles(FileSet& F, const std::string& base);

// The readers, each on an already opened file (tests call them directly).
// Each rejects a count beyond its capacity as soon as it is read, and what can
// only be seen while reading (element numbering and group order of the
// section mesh, the ranges of the extrusion file).
void readParameterFile(ModelStore& S, io::InputFile& cpi, io::OutputFile& tpe);
// S.NPT holds the parameter file's count, which the section's NPT must match.
void readSectionMesh(ModelStore& S, io::InputFile& cm);
void readBarFile(ModelStore& S, io::InputFile& bar);
void readExtrusionFile(ModelStore& S, io::InputFile& par);
// Checks the input read so far; a violation ends the run naming file, item, limit.
void checkInput(const ModelStore& S, const FileSet& F);

// The temperature history read back by the step loop: its header (NSTEP,
// the first time, NTP), then one block of NTP section-node temperatures per
// time point, in the layouts the parameter file reader wrote them.
void readHistoryHeader(ModelStore& S, io::InputFile& tpe);
void readHistoryTemperatures(io::InputFile& tpe, int NTP, Vec<double>& T);

}  // namespace ts
