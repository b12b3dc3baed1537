// The process-wide slot of the one HwAccess object (filled by the driver).
#include "hw/hw_access.h"

HwAccess* hwAccessSlot = nullptr;
