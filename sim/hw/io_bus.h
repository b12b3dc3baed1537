// The I/O bus: 64K port addresses, each decoded by at most one device. A
// device claims its ports when it is built (as a chipset's decoder is set
// up); an access nobody claims floats the bus high. Only the first port of
// a 16- or 32-bit access is decoded, as the ISA and LPC bridges do. The
// bus keeps a log of the accesses for the tests and the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// A device behind one or more ports. size is 1, 2 or 4; port is the
// address the processor gave, so one device can tell its ports apart.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint32_t ioRead(uint16_t port, unsigned size) = 0;
  virtual void ioWrite(uint16_t port, unsigned size, uint32_t value) = 0;
};

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t size;   // 1, 2 or 4
  uint32_t value;
};

class IoBus {
 public:
  IoBus() : decoder_(0x10000, nullptr) {}
  IoBus(const IoBus&) = delete;
  IoBus& operator=(const IoBus&) = delete;

  // Claims count ports from first for device; false, with nothing claimed,
  // when one of them belongs to another device already.
  bool claim(uint16_t first, unsigned count, IoDevice& device);
  bool claimed(uint16_t port) const { return decoder_[port] != nullptr; }

  uint32_t read(uint16_t port, unsigned size);
  void write(uint16_t port, unsigned size, uint32_t value);

  // The log keeps the first LogLimit accesses; the counters count all.
  static constexpr size_t LogLimit = 1u << 20;
  const std::vector<PortAccess>& log() const { return log_; }
  uint64_t reads(uint16_t port) const { return reads_[port]; }
  uint64_t writes(uint16_t port) const { return writes_[port]; }
  void clearLog();

 private:
  void record(bool write, uint16_t port, unsigned size, uint32_t value);
  std::vector<IoDevice*> decoder_;
  std::vector<PortAccess> log_;
  std::vector<uint64_t> reads_ = std::vector<uint64_t>(0x10000);
  std::vector<uint64_t> writes_ = std::vector<uint64_t>(0x10000);
};

}  // namespace sim
