// SmiVariables: get and set requests to the firmware's variable service
// through a software SMI. Results are true when the handler's status is 0.
#include "nvvar/smi_variables.h"

#include "acpi/acpi_structures.h"
#include "acpi/acpi_tables.h"
#include "cstd.h"
#include "nvvar/smi_variable_block.h"
#include "platform/platform.h"

namespace {

const uint16_t StatusMask = 0xFF00;  // the status byte in the low word of CommandStatus

}  // namespace

SmiVariables::SmiVariables() : smiCmdPort(0) {
  AcpiTables* tables = new (std::nothrow) AcpiTables;
  if (tables == nullptr) return;
  if (tables->found == 1) {
    uint32_t length = 0;
    const uint8_t* fadt = tables->loadTable(AcpiFadtSignature, &length);
    // A FADT that ends before SMI_CMD names no port.
    if (fadt != nullptr && length >= __builtin_offsetof(AcpiFadtHead, SmiCommand) + 2) {
      memcpy(&smiCmdPort, fadt + __builtin_offsetof(AcpiFadtHead, SmiCommand), sizeof smiCmdPort);
    }
  }
  delete tables;  // and with it the loaded FADT
}

bool SmiVariables::getVariable(const char* name, const uint8_t* guid, uint32_t* attributes,
                               uint32_t* size, void* data) {
  uint16_t status = GetCode;
  return callSmi(name, guid, attributes, size, data, status);
}

// A set request copies nothing back, so the caller's values are handed to
// the common step as they are and stay unwritten.
bool SmiVariables::setVariable(const char* name, const uint8_t* guid, const uint32_t* attributes,
                               const uint32_t* size, const void* data) {
  uint32_t* attributesIn = const_cast<uint32_t*>(attributes);
  uint32_t* sizeIn = const_cast<uint32_t*>(size);
  void* dataIn = const_cast<void*>(data);
  uint16_t status = SetCode;
  if (callSmi(name, guid, attributesIn, sizeIn, dataIn, status)) return true;
  if ((status >> 8) != BusyStatus) return false;
  status = SetCode;
  return callSmi(name, guid, attributesIn, sizeIn, dataIn, status);
}

bool SmiVariables::setVariableWide(const uint16_t* name, const uint8_t* guid,
                                   const uint32_t* attributes, const uint32_t* size,
                                   const void* data) {
  uint32_t* attributesIn = const_cast<uint32_t*>(attributes);
  uint32_t* sizeIn = const_cast<uint32_t*>(size);
  void* dataIn = const_cast<void*>(data);
  uint16_t status = SetCode;
  if (callSmiWide(name, guid, attributesIn, sizeIn, dataIn, status)) return true;
  if ((status >> 8) != BusyStatus) return false;
  status = SetCode;
  return callSmiWide(name, guid, attributesIn, sizeIn, dataIn, status);
}

bool SmiVariables::callSmi(const char* name, const uint8_t* guid, uint32_t* attributes,
                           uint32_t* size, void* data, uint16_t& status) {
  uint16_t* wideName = toUtf16(name);
  if (wideName == nullptr) {
    status &= StatusMask;  // as if no handler had acted: the function byte stays
    return false;
  }
  bool done = callSmiWide(wideName, guid, attributes, size, data, status);
  delete[] wideName;
  return done;
}

bool SmiVariables::callSmiWide(const uint16_t* name, const uint8_t* guid, uint32_t* attributes,
                               uint32_t* size, void* data, uint16_t& status) {
  const uint16_t code = status;
  // Without a learnt port (no root pointer, no FADT, or SMI_CMD 0) there is
  // nowhere to raise the SMI: the request fails as if no handler had acted.
  if (smiCmdPort == 0) {
    status = code & StatusMask;
    return false;
  }

  SmiVariableBlock block;
  memset(&block, 0, sizeof block);  // attributes 0 when the caller gives none
  memcpy(block.Guid, guid, sizeof block.Guid);
  block.NameAddress = plat::linearAddress(name);
  block.DataSize = size != nullptr ? *size : 0;
  block.DataAddress = data != nullptr ? plat::linearAddress(data) : 0;
  if (attributes != nullptr) block.Attributes = *attributes;
  block.GuidAddress = plat::linearAddress(block.Guid);
  block.CommandStatus = code;

  plat::softwareSmi(smiCmdPort, code, plat::linearAddress(&block),
                    plat::linearAddress(&block.CommandStatus));

  const uint16_t result = uint16_t(block.CommandStatus) & StatusMask;
  if (result != 0) {
    status = result;
    return false;
  }
  if (code == GetCode) {
    if (attributes != nullptr) *attributes = block.Attributes;
    if (size != nullptr) *size = block.DataSize;
  }
  return true;
}

uint16_t* SmiVariables::toUtf16(const char* name) {
  size_t length = strlen(name);
  uint16_t* wide = new (std::nothrow) uint16_t[length + 1];
  if (wide == nullptr) return nullptr;
  for (size_t i = 0; i < length; ++i) wide[i] = uint8_t(name[i]);  // U+0000-U+00FF
  wide[length] = 0;
  return wide;
}
