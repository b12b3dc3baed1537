// Construction of the one hardware access object.
#include "hw/hw_access.h"

static const uint8_t NorthbridgeDevice = 0x18;     // bus 0 device 18h: the processor's first node
static const uint32_t AmdFamily10hNode = 0x12001022;  // device 1200h, vendor 1022h (AMD)

// The FlatMemory part has run by the time the body starts: A20 is on and FS
// reaches all of physical memory, or a V86 monitor runs and nothing more is
// touched.
HwAccess::HwAccess(Setup setup)
    : mmConfigFound(0),
      mmConfigBase(NoMmConfigBase),
      configAddress(0),
      configDataPort(0),
      mmConfigAddress(0),
      mmConfigByteOffset(0) {
  if (state != FlatMemoryState::Open) return;
  discoverMmConfigBase();
  if (setup == Setup::Program && amdFamily10hNode()) enableCf8ExtConfig();
}

bool HwAccess::amdFamily10hNode() { return readConfig32(0, NorthbridgeDevice, 0, 0) == AmdFamily10hNode; }
