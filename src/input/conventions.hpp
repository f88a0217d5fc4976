#pragma once
// Modelling conventions the results rely on without the input showing them,
// checked once after the input stage.  Each finding is a warning on standard
// error: the run goes on, and the console and the files stay as they are.
//
// - The lateral joint springs have a fixed stiffness of 1.0 per unit area.
//   In metres and MPa that is negligible; in millimetres it props the joint
//   face, and the moment of the propping forces about the tied end shows in
//   the joint stresses.
// - A joint spring that yields keeps the strength of that moment for good: a
//   lift whose strength is 0 (or nearly so) at a time point of a step freezes
//   its springs at that strength for the rest of the run.
//
// The numbers a typing slip makes are checked there too, each warned with the
// file, line and columns of its field and what the field was read as: an
// expansion coefficient outside EXPANSION_LOW..EXPANSION_HIGH, a member length
// or section coordinate beyond SIZE_RATIO times the section's size or below
// its inverse, a modulus that drops to 0 (or by MODULUS_DROP) after its lift
// was placed or lies outside MODULUS_LOW..MODULUS_HIGH, and any value of
// io::HUGE_READ or more but a joint strength (a strength without limit is
// written so).
#include <string>
#include <vector>

#include "model/file_set.hpp"
#include "model/step_model.hpp"
#include "model/store.hpp"

namespace ts {

// Estimated effect at or above which the lateral joint springs are reported,
// as a fraction of the stress of a fully restrained strain.  A member in
// metres stays well below it down to moduli of early age (the example: 1.8 %
// at 6 hours); the same member in millimetres lies a thousand times higher.
inline constexpr double LATERAL_EFFECT_LIMIT = 0.05;
// A strength below this fraction of the largest one the lift reaches later
// counts as frozen too low.
inline constexpr double LOW_STRENGTH_FRACTION = 0.01;

// Geometry of the joint face: the section elements the model uses (1..IELS),
// measured from node 1, where the in-plane supports of the tied end sit.
struct JointFace {
    double area = 0.0;           // area of the face
    double offsetY = 0.0;        // distance of the centroid from node 1, across (XS)
    double offsetZ = 0.0;        //   and up (YS)
    double fibreY = 0.0;         // largest distance of a corner from the centroid, across
    double fibreZ = 0.0;         //   and up
    double inertiaY = 0.0;       // second moment about the centroidal axis along XS (bending in YS)
    double inertiaZ = 0.0;       //   and about the one along YS (bending in XS)
    double extentY = 0.0;        // overall width and height
    double extentZ = 0.0;
};
JointFace jointFace(const ModelStore& S);

// The lowest modulus of the section over the time points of the steps
// (2..NTIM): at each, the area-weighted modulus of the lifts placed by then
// with a positive modulus (a lift not yet placed is void and pushes on no
// spring).  point: the time point where it is lowest; 0 (and modulus 0) when
// no lift is ever placed with a modulus.
struct SectionModulus {
    double modulus = 0.0;
    int point = 0;
};
SectionModulus lowestSectionModulus(const ModelStore& S);

// Upper estimate of the change of the joint stresses by the lateral joint
// springs, as a fraction of E times the strain: the springs resist the face's
// in-plane strain about node 1 with a force k A d eps, which acts at the
// member length THK from the in-plane supports; the joint carries the moment
// as a stress M c / I.  Summed over both directions: (k THK / E) *
// (A dZ cZ / IY + A dY cY / IZ).  The member's own bending flexibility
// lowers the real effect (measured: a third of the estimate for the sq9
// member in millimetres, about the estimate for the example at early age).
// 0 when the face or the modulus is empty.
double lateralJointEffect(double k, double THK, double E, const JointFace& face);

// One time point of a lift whose strength lies below the given fraction of
// the largest strength it reaches later.
struct LowStrength {
    int group = 0;
    int firstPoint = 0, lastPoint = 0;  // time points 2..NTIM (a step uses its end point)
    int points = 0;                     // how many in firstPoint..lastPoint
    double lowest = 0.0;                // smallest strength among them
    int laterPoint = 0;                 // time point of the largest later strength
    double later = 0.0;                 // that strength
    int springs = 0;                    // joint nodes that take the lift's strength
};
// The lifts whose joint springs can freeze at a strength far below their
// later one.  Empty when the joint springs never yield (PKN <= 0).
std::vector<LowStrength> lowJointStrengths(const ModelStore& S, double fraction);

// Thermal expansion per degree of concrete and steel lies well inside these.
inline constexpr double EXPANSION_LOW = 1e-7;
inline constexpr double EXPANSION_HIGH = 1e-4;
// A member length or a coordinate beyond this many times the section's size
// (its larger side), or a non-zero one below its inverse.
inline constexpr double SIZE_RATIO = 1e4;
// Moduli in MPa (N/mm2), the unit of the strengths and stresses: from the
// first hours of a lift's concrete to steel, with room on either side.
inline constexpr double MODULUS_LOW = 10.0;
inline constexpr double MODULUS_HIGH = 1e6;
// A placed lift's modulus that falls below this fraction of an earlier one.
inline constexpr double MODULUS_DROP = 0.01;

// The warnings of numbers that are surely typing slips, for the files read by
// the input stage (F.cpi, F.cm, F.bar, F.par, each still open).
std::vector<std::string> typoWarnings(const ModelStore& S, const FileSet& F);

// The warning texts for the store after the input stage; base names the files.
std::vector<std::string> conventionWarnings(const ModelStore& S, const std::string& base);

// Writes the warnings to standard error: the typing slips first, then the
// conventions.
void warnConventions(const ModelStore& S, const std::string& base);
void warnConventions(const ModelStore& S, const FileSet& F);

}  // namespace ts
