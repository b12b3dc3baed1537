// Opcodes of the String interpreter (string_fuzz.cpp), shared with the seed
// writer (make_seeds.cpp). An input byte selects one modulo OpCount.
#pragma once

#include <cstdint>

namespace fuzz::stringop {

enum Op : uint8_t {
  Capacity,
  CString,
  Buffer,
  Char,
  Radix,
  Copy,
  Concat,
  Find,
  Erase,
  Trim,
  Mid,
  AfterKey,
  BeforeKey,
  AfterChar,
  FirstToken,
  Between,
  Format,
  Numbers,
  Output,
  Input,
  At,
  Compare,
  Parse,
  OutOfRange,  // operations outside their stated ranges
  OpCount
};

}  // namespace fuzz::stringop
