#include "heat/thermheat.hpp"

int main(int argc, char** argv) { return ts::heat::heatMain(argc, argv); }
