// The C library functions the core uses, taken from the host's standard
// library. The DOS runtime supplies its own header of the same name.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
