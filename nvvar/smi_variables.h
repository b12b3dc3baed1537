// Firmware variables through the firmware's software-SMI handler.
#pragma once

#include <stdint.h>

class SmiVariables {
 public:
  // Function codes for AX: the low byte is the command written to the SMI
  // port, the high byte selects the function.
  static constexpr uint16_t GetCode = 0x01EF;  // get variable
  static constexpr uint16_t SetCode = 0x03EF;  // set variable
  static constexpr uint8_t BusyStatus = 0x87;  // the handler asks for the set request again

  SmiVariables();  // learns the SMI command port from the ACPI FADT

  // name: NUL-terminated 8-bit text; guid: 16 bytes, never written.
  // getVariable: attributes (may be null) and size come back only on success;
  // size holds the capacity of data on the way in.
  bool getVariable(const char* name, const uint8_t* guid, uint32_t* attributes, uint32_t* size,
                   void* data);
  // One repetition after status 87h; nothing is copied back.
  bool setVariable(const char* name, const uint8_t* guid, const uint32_t* attributes,
                   const uint32_t* size, const void* data);
  // As setVariable with a name that is already NUL-terminated UTF-16LE.
  bool setVariableWide(const uint16_t* name, const uint8_t* guid, const uint32_t* attributes,
                       const uint32_t* size, const void* data);

  // The common step. status: in, the function code; out on failure, the
  // handler's status in the high byte and 0 in the low byte.
  bool callSmi(const char* name, const uint8_t* guid, uint32_t* attributes, uint32_t* size,
               void* data, uint16_t& status);
  bool callSmiWide(const uint16_t* name, const uint8_t* guid, uint32_t* attributes,
                   uint32_t* size, void* data, uint16_t& status);

  // A newly allocated UTF-16LE copy of name (each byte widened, 80h-FFh to
  // U+0080-U+00FF), terminated; released by the caller with delete[].
  static uint16_t* toUtf16(const char* name);

  uint16_t smiCmdPort;  // low 16 bits of the FADT's SMI_CMD; 0 when none was learnt
};
