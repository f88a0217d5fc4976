#pragma once
#include <utility>
#include <vector>

#include "member/member.hpp"

namespace ts::member {

struct Schedule {
    std::vector<double> days;       // the time points [days], three decimals
    std::vector<int> placingPoint;  // placing time point of each lift (existing concrete: 1)
};

// The time points and placing time points; refuses lifts out of placing
// order and a placing day that is not a time point.
Schedule scheduleOf(const Member& m);

// The axial and bending load factors of each lift: as given, or by the
// restraint formula where the file says "auto".
std::vector<std::pair<double, double>> loadFactors(const Member& m);

}  // namespace ts::member
