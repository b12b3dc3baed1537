// The DOS program's entry: the driver runs the whole job once.
#include "app/driver.h"

int main(int argc, char** argv) { return runPennaro(argc, argv); }
