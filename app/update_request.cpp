// The UpdateRequest record: its header and the path as UTF-16LE.
#include "app/update_request.h"

#include "cstd.h"

const char UpdateVariableName[] = "KovLumUtility";
// 4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2 as it lies in memory.
const uint8_t UpdateVariableGuid[16] = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                                        0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};

uint8_t* buildUpdateRequest(uint16_t flags, const PlaceOffset& record, const String& requestPath,
                            uint32_t* size) {
  String path = requestPath.upper();
  uint32_t n = static_cast<uint32_t>(path.textLength());
  uint32_t total = sizeof(UpdateRequestHeader) + 2 * n;
  if (total > 0xFF) return nullptr;  // TotalSize is one byte
  uint8_t* block = new uint8_t[total];
  memset(block, 0, total);
  UpdateRequestHeader header;
  header.Kind = 2;
  header.Flags = flags;
  header.TotalSize = static_cast<uint8_t>(total);
  memcpy(header.PlaceOffset, record.Value, sizeof header.PlaceOffset);
  header.Reserved = 0;
  memcpy(block, &header, sizeof header);
  // One UTF-16LE code unit per byte, no code page conversion, no terminator.
  for (uint32_t i = 0; i < n; ++i) block[sizeof header + 2 * i] = static_cast<uint8_t>(path.text()[i]);
  *size = total;
  return block;
}
