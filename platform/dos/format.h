// One printf-style formatter for every destination: the caller hands in a
// sink, a one-function object that takes the characters one at a time.
#pragma once

#include <stdarg.h>

namespace rt {

struct Sink {
  void (*put)(Sink& self, char c);
};

// Formats by the C library's rules for the conversions d i u x X o c s and
// %, the flags - 0 + blank #, width and precision (digits or *), and the
// length modifiers hh h l z. Returns the number of characters produced. A
// directive it does not know goes out as written.
int formatv(Sink& sink, const char* format, va_list args);

}  // namespace rt
