// BOARDCAP.EXE's entry: the driver runs the whole capture once.
#include "capture/boardcap.h"

int main(int argc, char** argv) { return runBoardcap(argc, argv); }
