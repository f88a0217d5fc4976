#include "member/thermrun.hpp"

int main(int argc, char** argv) { return ts::member::thermrunMain(argc, argv); }
