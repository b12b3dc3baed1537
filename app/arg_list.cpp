// ArgList: case-blind lookups over the command-line arguments.
#include "app/arg_list.h"

ArgList::ArgList(int16_t argc, const char* const* argv)
    : count(0), given_(static_cast<int16_t>(argc > 0 ? argc - 1 : 0)) {
  for (String& slot : slots) slot = String(String::FormatCapacity);
  count = given_ > MaxArguments ? MaxArguments : given_;
  for (int16_t i = 0; i < count; ++i) slots[i] = String(argv[i + 1]);
}

int16_t ArgList::scan(const String& key, Test test) const {
  String upperKey = key.upper();
  for (int16_t i = 0; i < count; ++i) {
    String arg = slots[i].upper();
    bool pass = false;
    switch (test) {
      case Test::Equal: pass = arg == upperKey; break;
      case Test::Prefix: pass = arg.find(upperKey) == 1; break;
      case Test::Contains: pass = arg.find(upperKey) != 0; break;
      case Test::NotContains: pass = arg.find(upperKey) == 0; break;
    }
    if (pass) return i;
  }
  return -1;
}

int16_t ArgList::indexOf(const String& option) const { return scan(option, Test::Equal); }
int16_t ArgList::indexOfPrefix(const String& key) const { return scan(key, Test::Prefix); }
int16_t ArgList::indexOfContaining(const String& key) const { return scan(key, Test::Contains); }
int16_t ArgList::indexOfNotContaining(const String& key) const {
  return scan(key, Test::NotContains);
}

String ArgList::valueOfPrefix(const String& key) const {
  int16_t i = indexOfPrefix(key);
  return i < 0 ? String() : slots[i];
}

String ArgList::valueAfterPrefix(const String& key) {
  int16_t i = indexOfPrefix(key);
  if (i < 0) return String();
  return slots[i].afterKey(key.upper());
}
