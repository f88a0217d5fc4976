#include "study/thermstudy.hpp"

int main(int argc, char** argv) { return ts::study::thermstudyMain(argc, argv); }
