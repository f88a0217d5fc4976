#include "run/entry.hpp"

int main(int argc, char** argv) { return ts::runMain(argc, argv); }
