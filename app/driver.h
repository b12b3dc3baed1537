// The update program's driver: runs the whole job once.
#pragma once

// argv[0] is the program's own full path with drive and directory. Returns
// the exit code of a failed run; a successful run ends in the warm restart
// and does not return.
int runPennaro(int argc, char** argv);
