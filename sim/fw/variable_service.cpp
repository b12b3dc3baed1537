// The variable service's handler (the statuses in docs/firmware-side.md,
// shared with the reference firmware in refbios/).
#include "sim/fw/variable_service.h"

#include <cstring>
#include <string>

namespace sim {

namespace {
// Byte 33 is the second byte of commandStatus at offset 32, its bits 8..15.
const uint32_t StatusOffset = 33;       // status byte inside the block
const uint32_t CommandOffset = 32;      // ESI points here
const uint32_t ConventionalTop = 0x100000;  // every address handed over lies below 1 MB
// A name with no terminator is cut at 256 units.
const size_t MaxNameUnits = 256;        // longest name read before giving up on a terminator
const uint32_t MaxData = 0x10000;       // largest variable the store takes
}  // namespace

VariableService::VariableService(MemoryBus& memory, VariableStore& store, SmiBehaviour behaviour, uint8_t status,
                                 std::function<void()> stored)
    : memory_(memory), store_(store), behaviour_(behaviour), status_(status), stored_(std::move(stored)) {}

// Clearing the count makes BusyOnce answer busy to the first request after each change, not only
// the first since construction.
void VariableService::setBehaviour(SmiBehaviour behaviour, uint8_t status) {
  behaviour_ = behaviour;
  status_ = status;
  requests_ = 0;
}

void VariableService::handle(uint16_t port, uint8_t command, const SmiRegisters& regs) {
  SmiRecord rec;
  rec.port = port;
  rec.eax = regs.eax;
  rec.ebx = regs.ebx;
  rec.esi = regs.esi;
  rec.command = command;
  // Other commands are recorded as not handled, with block, name and data left empty.
  if (command != SmiCommand) {  // another SMI function: nothing of ours
    records_.push_back(rec);
    return;
  }
  rec.handled = true;
  const uint32_t blockAddress = regs.ebx;
  // The block is read a byte at a time into the record's own copy, so later writes to guest
  // memory, such as the size serve writes, do not change rec.block.
  for (size_t i = 0; i < sizeof rec.block; ++i)
    reinterpret_cast<uint8_t*>(&rec.block)[i] = read8(uint32_t(blockAddress + i));
  const SmiBlock& b = rec.block;
  for (size_t i = 0; i < MaxNameUnits; ++i) {
    char16_t c = char16_t(read8(uint32_t(b.nameAddress + 2 * i)) | read8(uint32_t(b.nameAddress + 2 * i + 1)) << 8);
    if (c == 0) break;
    rec.name += c;
  }
  // The GUID is read at guidAddress, not taken from the block's first 16 bytes; serve refuses a
  // request where the two addresses differ.
  for (size_t i = 0; i < 16; ++i) rec.guid[i] = read8(uint32_t(b.guidAddress + i));
  rec.attributes = b.attributes;
  rec.size = b.dataSize;
  const uint8_t function = uint8_t(regs.eax >> 8);
  // Set data is read before the behaviour is chosen, so the record holds it even when the answer
  // is busy.
  if (function == SmiSet && b.dataSize <= MaxData) {
    for (uint32_t i = 0; i < b.dataSize; ++i) rec.data.push_back(read8(b.dataAddress + i));
  }

  // Only SMIs with SmiCommand are counted, and this count is what BusyOnce tests.
  ++requests_;
  uint8_t status;
  switch (behaviour_) {
    case SmiBehaviour::Ignore:
      rec.status = read8(blockAddress + StatusOffset);  // left as the caller wrote it
      records_.push_back(rec);
      return;
    case SmiBehaviour::Busy:
      status = SmiBusy;
      break;
    case SmiBehaviour::Status:
      status = status_;
      break;
    case SmiBehaviour::BusyOnce:
      if (requests_ == 1) {
        status = SmiBusy;
        break;
      }
      [[fallthrough]];
    case SmiBehaviour::Store:
    default:
      status = serve(rec) ? SmiSuccess : rec.status;
      break;
  }
  write8(blockAddress + StatusOffset, status);
  rec.status = status;
  records_.push_back(rec);
}

// Performs the request; false with the status in rec.status.
bool VariableService::serve(SmiRecord& rec) {
  const SmiBlock& b = rec.block;
  const uint8_t function = uint8_t(rec.eax >> 8);
  const uint16_t code = uint16_t(rec.eax);
  // The registers and the block must agree: the low 16 bits of commandStatus equal AX, and for EBX
  // 5000h ESI must be 5020h and guidAddress 5000h; every address must lie below 1 MB.
  bool agrees = (b.commandStatus & 0xFFFF) == code && rec.esi == rec.ebx + CommandOffset &&
                b.guidAddress == rec.ebx && rec.ebx < ConventionalTop && b.nameAddress < ConventionalTop &&
                b.dataAddress < ConventionalTop && (function == SmiGet || function == SmiSet);
  if (!agrees || rec.name.empty() || b.dataSize > MaxData) {
    rec.status = SmiInvalidParameter;
    return false;
  }
  if (function == SmiSet) {
    if (b.dataSize == 0) {  // a set without data removes the variable
      if (!store_.remove(rec.name, rec.guid)) {
        rec.status = SmiNotFound;
        return false;
      }
    } else {
      // rec.data was read in handle under the same dataSize <= MaxData bound that was checked
      // above.
      store_.set(Variable{rec.name, rec.guid, b.attributes, rec.data});
    }
    // Called after a removal as well as after a set, and only once the store has changed.
    if (stored_) stored_();
    return true;
  }
  const Variable* v = store_.find(rec.name, rec.guid);
  if (!v) {
    rec.status = SmiNotFound;
    return false;
  }
  const uint32_t size = uint32_t(v->data.size());
  // Offset 24 is dataSize; the size is written before the capacity check so a caller with too
  // small a buffer still learns it: capacity 8 for a 12-byte variable leaves 12 there with status
  // 85h and nothing copied.
  write8(rec.ebx + 24, uint8_t(size));  // data size field, either way
  write8(rec.ebx + 25, uint8_t(size >> 8));
  write8(rec.ebx + 26, uint8_t(size >> 16));
  write8(rec.ebx + 27, uint8_t(size >> 24));
  // b is the copy read in handle, so this is still the caller's capacity, not the size just
  // written.
  if (b.dataSize < size) {
    rec.status = SmiBufferTooSmall;
    return false;
  }
  for (uint32_t i = 0; i < size; ++i) write8(b.dataAddress + i, v->data[i]);
  // Attributes go to offset 20 only when the data was copied.
  for (int i = 0; i < 4; ++i) write8(rec.ebx + 20 + i, uint8_t(v->attributes >> (8 * i)));
  rec.data = v->data;
  rec.attributes = v->attributes;
  rec.size = size;
  return true;
}

}  // namespace sim
