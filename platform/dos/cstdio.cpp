// snprintf and its kin: the formatter with a sink into memory that never
// writes past the size given and always terminates when the size allows.
#include "cstd.h"
#include "format.h"

namespace {

struct BufferSink : rt::Sink {
  char* buffer;
  size_t size;
  size_t used = 0;

  BufferSink(char* b, size_t s) : rt::Sink{&BufferSink::take}, buffer(b), size(s) {}

  static void take(rt::Sink& self, char c) {
    auto& sink = static_cast<BufferSink&>(self);
    if (sink.used + 1 < sink.size) sink.buffer[sink.used] = c;
    ++sink.used;
  }
  void terminate() {
    if (size > 0) buffer[used < size ? used : size - 1] = 0;
  }
};

}  // namespace

extern "C" {

int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  BufferSink sink(buffer, size);
  int n = rt::formatv(sink, format, args);
  sink.terminate();
  return n;
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

int vsprintf(char* buffer, const char* format, va_list args) {
  return vsnprintf(buffer, static_cast<size_t>(-1) / 2, format, args);
}

int sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsprintf(buffer, format, args);
  va_end(args);
  return n;
}

}  // extern "C"
