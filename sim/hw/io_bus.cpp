// Port decoding and the access log.
#include "sim/hw/io_bus.h"

#include <algorithm>

namespace sim {

// Every port in the range is checked before any is assigned, so a refused claim leaves the decoder
// unchanged. The sum is taken in 32 bits so it cannot wrap: first FFFFh with count 2 gives 10001h,
// which is past 10000h, and the claim fails.
bool IoBus::claim(uint16_t first, unsigned count, IoDevice& device) {
  if (uint32_t(first) + count > decoder_.size()) return false;
  for (unsigned i = 0; i < count; ++i)
    if (decoder_[first + i]) return false;
  for (unsigned i = 0; i < count; ++i) decoder_[first + i] = &device;
  return true;
}

uint32_t IoBus::read(uint16_t port, unsigned size) {
  // A size-4 access takes the first branch because 1u << 32 is undefined. Size 1 gives FFh and
  // size 2 gives FFFFh.
  uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  uint32_t value = decoder_[port] ? decoder_[port]->ioRead(port, size) : 0xFFFFFFFFu;  // nothing answers: all bits set
  value &= mask;
  record(false, port, size, value);
  return value;
}

void IoBus::write(uint16_t port, unsigned size, uint32_t value) {
  // The access is logged before the device sees it, and the value is logged unmasked.
  record(true, port, size, value);
  if (decoder_[port]) decoder_[port]->ioWrite(port, size, value);
}

void IoBus::record(bool write, uint16_t port, unsigned size, uint32_t value) {
  (write ? writes_ : reads_)[port]++;
  // Once the log is full, later accesses are no longer stored, but the counters above keep
  // counting them.
  if (log_.size() < LogLimit) log_.push_back(PortAccess{write, port, uint8_t(size), value});
}

void IoBus::clearLog() {
  log_.clear();
  std::fill(reads_.begin(), reads_.end(), 0);
  std::fill(writes_.begin(), writes_.end(), 0);
}

}  // namespace sim
