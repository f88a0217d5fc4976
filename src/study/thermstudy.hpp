#pragma once
// thermstudy STUDY.toml: a parameter study or Monte Carlo over a member
// file, run case by case by thermrun.  Exit status 0 when every case has
// run (failed cases are recorded and do not stop the study), 1 when a fatal
// condition stopped it (a refused study file), 2 when called wrongly, 128 + n
// when signal n stopped it.

namespace ts::study {

int thermstudyMain(int argc, char** argv);

}  // namespace ts::study
