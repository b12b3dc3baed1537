// Minimal character streams: one write function and one context, so the
// standard output stream, the console and a test's capture share one shape.
#pragma once

#include <stdint.h>

struct OutStream {
  void (*write)(void* context, const char* text, uint16_t count);
  void* context;
};

struct InStream {
  int (*peek)(void* context);  // next character, or -1 at the end
  int (*get)(void* context);   // takes the next character, or -1 at the end
  void* context;
};
