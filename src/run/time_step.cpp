#include "run/time_step.hpp"

#include "creep/creep_step.hpp"
#include "io/records.hpp"
#include "model/step_model.hpp"
#include "run/results.hpp"
#include "run/step_driver.hpp"

namespace ts {

void solveTimeStep(ModelStore& S, Workspace& WS, FileSet& F) {
    const bool creep = S.CREEP.on();
    STEPMD(S, F, creep ? creep::prepareCreepStep : nullptr);
    io::OutputFile::console().write("1X,F10.3,' Day'", {S.TIME});
    SOLV(S, WS, S.ITS, S.ITMAX);
    if (creep) creep::commitCreepStep(S);
    WRRES(S, F);
    for (int i = 1; i <= S.NTP; ++i) S.TPRE(i) = S.TNOW(i);
}

}  // namespace ts
