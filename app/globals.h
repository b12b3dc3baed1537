// The driver's process-wide object slots: empty at the start, each filled
// once, emptied only by releaseGlobals. The HwAccess slot is declared with
// its class (hw/hw_access.h) because BiosInfo and AcpiTables reach memory
// through it.
#pragma once

#include "app/arg_list.h"
#include "firmware/bios_info.h"
#include "hw/hw_access.h"
#include "nvvar/smi_variables.h"

extern ArgList* argListSlot;
extern BiosInfo* biosInfoSlot;
extern SmiVariables* smiVariablesSlot;

// Releases the filled slots in the order ArgList, SmiVariables, BiosInfo,
// HwAccess. HwAccess goes as plain memory: A20 and the flat FS stay as they are.
void releaseGlobals();
