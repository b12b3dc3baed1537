// The command-line arguments after the program's name, looked up without
// regard to case.
#pragma once

#include <stdint.h>

#include "text/string.h"

class ArgList {
 public:
  static constexpr int16_t MaxArguments = 16;

  // Arguments beyond the sixteenth are never stored; tooMany() tells that
  // there were some, so the caller can refuse the command line.
  ArgList(int16_t argc, const char* const* argv);

  int16_t indexOf(const String& option) const;
  bool has(const String& option) const { return indexOf(option) != -1; }
  int16_t indexOfPrefix(const String& key) const;
  String valueOfPrefix(const String& key) const;
  String valueAfterPrefix(const String& key);  // also shortens the argument found
  int16_t indexOfContaining(const String& key) const;
  int16_t indexOfNotContaining(const String& key) const;
  bool tooMany() const { return given_ > MaxArguments; }

  int16_t count;
  String slots[MaxArguments];

 private:
  enum class Test : uint8_t { Equal, Prefix, Contains, NotContains };
  int16_t scan(const String& key, Test test) const;

  int16_t given_;  // arguments on the command line after the program's name
};
