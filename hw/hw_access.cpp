// Construction of the one hardware access object.
#include "hw/hw_access.h"
#include "hw/pci_regs.h"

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

bool HwAccess::amdFamily10hNode() {
  return readConfig32(0, PciNorthbridgeDevice, 0, PciVendorDeviceReg) == PciAmdFamily10hNode;
}
