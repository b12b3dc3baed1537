// The DOS test programs' check group.
#include "tests/support/dos/check_group.h"

#include "cstd.h"
#include "text/say.h"

namespace selftest {

// Every check and checkLine goes through count, so report and conclude see one tally however the
// cases were written.
bool Group::count(bool ok) {
  ++cases_;
  if (!ok) ++failures_;
  return ok;
}

bool Group::check(bool ok, const char* what, ...) {
  // Only the first failing case formats its message, so report names the earliest failure;
  // vsnprintf cuts it to 119 characters and a NUL.
  if (!ok && failures_ == 0) {
    va_list args;
    va_start(args, what);
    vsnprintf(first_, sizeof first_, what, args);
    va_end(args);
  }
  return count(ok);
}

bool Group::checkLine(bool ok, const char* what) {
  say("%s: %s", what, ok ? "ok" : "FAILED");
  return count(ok);
}

bool Group::checkLine(bool ok, const char* what, uint32_t value) {
  // digits_ sets the minimum width: with the default 8, value 0xABCD prints as 0000ABCD, and a
  // wider value prints in full.
  say("%s: %s (%0*lX)", what, ok ? "ok" : "FAILED", digits_, static_cast<unsigned long>(value));
  return count(ok);
}

bool Group::report() {
  if (failures_ == 0)
    say("%s: ok, %d cases", name_, cases_);
  else
    say("%s: FAILED %d of %d: %s", name_, failures_, cases_, first_);
  return failures_ == 0;
}

bool Group::conclude() {
  say(failures_ == 0 ? "%s: all checks passed" : "%s: FAILED", name_);
  return failures_ == 0;
}

}  // namespace selftest
