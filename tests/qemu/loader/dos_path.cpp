// Components are taken one by one: "." stays, ".." goes up a level.
#include "dos_path.h"

#include "cstd.h"
#include "memory_map.h"
#include "real_mode.h"

namespace dospath {

namespace {

const uint16_t MaxInput = 128;  // DOS takes paths of up to 127 characters

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

uint16_t build(const char* p, char* out) {
  if (p[0] != 0 && p[1] == ':') {
    if (upper(p[0]) != 'C') return PathNotFound;
    p += 2;
  }
  size_t n = 0;  // out holds "\A\B" without a trailing backslash
  out[0] = 0;
  while (*p != 0) {
    while (*p == '\\' || *p == '/') ++p;
    if (*p == 0) break;
    const char* start = p;
    while (*p != 0 && *p != '\\' && *p != '/') ++p;
    size_t length = static_cast<size_t>(p - start);
    if (length == 1 && start[0] == '.') continue;
    if (length == 2 && start[0] == '.' && start[1] == '.') {
      if (n == 0) return PathNotFound;
      while (n > 0 && out[--n] != '\\') {
      }
      out[n] = 0;
      continue;
    }
    if (n + 1 + length >= qdrive::PathBytes) return PathNotFound;
    out[n++] = '\\';
    for (size_t i = 0; i < length; ++i) out[n++] = upper(start[i]);
    out[n] = 0;
  }
  return n == 0 ? FileNotFound : 0;
}

}  // namespace

uint16_t canonical(uint32_t linear, char* out) {
  char text[MaxInput];
  uint16_t i = 0;
  for (; i + 1 < MaxInput; ++i) {
    text[i] = static_cast<char>(far::read8(linear + i));
    if (text[i] == 0) break;
  }
  text[i] = 0;
  return build(text, out);
}

uint16_t canonical(const char* path, char* out) { return build(path, out); }

}  // namespace dospath
