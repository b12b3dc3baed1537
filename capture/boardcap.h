// BOARDCAP's driver: the command line, the capture's steps in order, the
// clean-up of an incomplete capture, and the summary. Exit code 0 when the
// capture is complete, 1 otherwise.
#pragma once

int runBoardcap(int argc, char** argv);
