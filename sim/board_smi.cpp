// The firmware's software-SMI variable service: reads the request block at
// EBX, the name, GUID and data at the addresses the block gives, checks that
// the registers agree with the block, and answers in byte 33 (the statuses in
// docs/firmware-side.md, shared with the reference firmware in refbios/).
#include <cstring>
#include <string>

#include "sim/board.h"

namespace sim {

namespace {
const uint32_t StatusOffset = 33;       // status byte inside the block
const uint32_t CommandOffset = 32;      // ESI points here
const uint32_t ConventionalTop = 0x100000;  // every address handed over lies below 1 MB
const size_t MaxNameUnits = 256;        // longest name read before giving up on a terminator
const uint32_t MaxData = 0x10000;       // largest variable the store takes
}  // namespace

void Board::handleSmi(uint16_t port, uint8_t command, const SmiRegisters& regs) {
  SmiRecord rec;
  rec.port = port;
  rec.eax = regs.eax;
  rec.ebx = regs.ebx;
  rec.esi = regs.esi;
  rec.command = command;
  if (command != SmiCommand) {  // another SMI function: nothing of ours
    smis_.push_back(rec);
    return;
  }
  rec.handled = true;
  const uint32_t blockAddress = regs.ebx;
  for (size_t i = 0; i < sizeof rec.block; ++i)
    reinterpret_cast<uint8_t*>(&rec.block)[i] = busRead8(uint32_t(blockAddress + i));
  const SmiBlock& b = rec.block;
  for (size_t i = 0; i < MaxNameUnits; ++i) {
    char16_t c = char16_t(busRead8(uint32_t(b.nameAddress + 2 * i)) | busRead8(uint32_t(b.nameAddress + 2 * i + 1)) << 8);
    if (c == 0) break;
    rec.name += c;
  }
  for (size_t i = 0; i < 16; ++i) rec.guid[i] = busRead8(uint32_t(b.guidAddress + i));
  rec.attributes = b.attributes;
  rec.size = b.dataSize;
  const uint8_t function = uint8_t(regs.eax >> 8);
  if (function == SmiSet && b.dataSize <= MaxData) {
    for (uint32_t i = 0; i < b.dataSize; ++i) rec.data.push_back(busRead8(b.dataAddress + i));
  }

  ++smiRequests_;
  uint8_t status;
  switch (smiBehaviour_) {
    case SmiBehaviour::Ignore:
      rec.status = busRead8(blockAddress + StatusOffset);  // left as the caller wrote it
      smis_.push_back(rec);
      return;
    case SmiBehaviour::Busy:
      status = SmiBusy;
      break;
    case SmiBehaviour::Status:
      status = smiStatus_;
      break;
    case SmiBehaviour::BusyOnce:
      if (smiRequests_ == 1) {
        status = SmiBusy;
        break;
      }
      [[fallthrough]];
    case SmiBehaviour::Store:
    default:
      status = serveVariable(rec) ? SmiSuccess : rec.status;
      break;
  }
  busWrite8(blockAddress + StatusOffset, status);
  rec.status = status;
  smis_.push_back(rec);
}

// Performs the request; false with the status in rec.status.
bool Board::serveVariable(SmiRecord& rec) {
  const SmiBlock& b = rec.block;
  const uint8_t function = uint8_t(rec.eax >> 8);
  const uint16_t code = uint16_t(rec.eax);
  bool agrees = (b.commandStatus & 0xFFFF) == code && rec.esi == rec.ebx + CommandOffset &&
                b.guidAddress == rec.ebx && rec.ebx < ConventionalTop && b.nameAddress < ConventionalTop &&
                b.dataAddress < ConventionalTop && (function == SmiGet || function == SmiSet);
  if (!agrees || rec.name.empty() || b.dataSize > MaxData) {
    rec.status = SmiInvalidParameter;
    return false;
  }
  if (function == SmiSet) {
    if (b.dataSize == 0) {  // a set without data removes the variable
      if (!variables_.remove(rec.name, rec.guid)) {
        rec.status = SmiNotFound;
        return false;
      }
    } else {
      variables_.set(Variable{rec.name, rec.guid, b.attributes, rec.data});
    }
    std::string error;
    saveState(error);
    return true;
  }
  const Variable* v = variables_.find(rec.name, rec.guid);
  if (!v) {
    rec.status = SmiNotFound;
    return false;
  }
  const uint32_t size = uint32_t(v->data.size());
  busWrite8(rec.ebx + 24, uint8_t(size));  // data size field, either way
  busWrite8(rec.ebx + 25, uint8_t(size >> 8));
  busWrite8(rec.ebx + 26, uint8_t(size >> 16));
  busWrite8(rec.ebx + 27, uint8_t(size >> 24));
  if (b.dataSize < size) {
    rec.status = SmiBufferTooSmall;
    return false;
  }
  for (uint32_t i = 0; i < size; ++i) busWrite8(b.dataAddress + i, v->data[i]);
  for (int i = 0; i < 4; ++i) busWrite8(rec.ebx + 20 + i, uint8_t(v->attributes >> (8 * i)));
  rec.data = v->data;
  rec.attributes = v->attributes;
  rec.size = size;
  return true;
}

}  // namespace sim
