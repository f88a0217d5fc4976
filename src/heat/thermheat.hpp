#pragma once
// thermheat: the temperatures of the section from the heat of hydration,
// written into the temperature blocks (and, when asked, the strength and
// modulus tables) of a parameter file.

namespace ts::heat {

// thermheat KEYWORDFILE: exit status 0 after a normal run, 1 when a fatal
// condition stopped it (nothing written), 2 when called wrongly.
int heatMain(int argc, char** argv);

}  // namespace ts::heat
