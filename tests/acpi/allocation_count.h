// Live heap blocks of the test program: the global operator new and delete
// are replaced to count them, so a test sees what a call keeps or releases.
#pragma once

#include <cstdint>

namespace acpitest {

int64_t liveAllocations();

}  // namespace acpitest
