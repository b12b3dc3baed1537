// strtod of <stdlib.h>, beside the conversion it calls (parse_double.cpp).
#include "convert.h"
#include "cstd.h"

extern "C" double strtod(const char* text, char** end) {
  return rt::parseDouble(text, const_cast<const char**>(end));
}
