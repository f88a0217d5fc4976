#include "run/time_step.hpp"

#include "io/records.hpp"
#include "model/step_model.hpp"
#include "run/results.hpp"
#include "run/step_driver.hpp"

namespace ts {

void solveTimeStep(ModelStore& S, Workspace& WS, FileSet& F) {
    STEPMD(S, F);
    io::OutputFile::console().write("1X,F10.3,' Day'", {S.TIME});
    SOLV(S, WS, S.ITS, S.ITMAX);
    WRRES(S, F);
    for (int i = 1; i <= S.NTP; ++i) S.TPRE(i) = S.TNOW(i);
}

}  // namespace ts
