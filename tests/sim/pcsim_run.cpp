/*
 * Formats a 32-bit value as the test programs print it: eight zero-padded lower-case hex digits.
 */
#include "pcsim_run.h"

#include <cstdio>

namespace pcsimtest {

std::string hex8(uint32_t v) {
  char s[16];
  // For example, 0x4A10 gives "00004a10"; eight digits always fit the buffer.
  std::snprintf(s, sizeof s, "%08x", v);
  return s;
}

}  // namespace pcsimtest
