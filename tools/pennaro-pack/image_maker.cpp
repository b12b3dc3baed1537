#include "image_maker.h"

#include <cstring>

#include "tools/common/output_file.h"

namespace pack {

namespace {
const uint64_t MaxImageBytes = 0x100000000ull;  // 4 GB, "4G" as the help says
}  // namespace

Bytes fillerBytes(uint64_t size, Fill fill, uint32_t seed) {
  Bytes bytes(static_cast<size_t>(size), fill == Fill::Erased ? 0xFF : 0x00);  // FFh: erased flash
  if (fill != Fill::Noise) return bytes;
  uint32_t x = seed ? seed : 1;  // xorshift32: the same image for the same seed
  for (size_t i = 0; i < bytes.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    uint8_t b = static_cast<uint8_t>(x >> 24);
    if (b == 'C' && i > 0 && bytes[i - 1] == '$') b = 'c';
    bytes[i] = b;
  }
  return bytes;
}

int makeImage(const ImageOptions& o, std::ostream& out, std::ostream& err) {
  std::string error;
  BiosInfoRecord record;
  if (!buildRecord(o.fields, record, error)) {
    err << "pennaro-pack make-image: " << error << "\n";
    return 1;
  }
  if (o.size < sizeof record || o.size > MaxImageBytes) {
    err << "pennaro-pack make-image: size " << o.size << ": from 64 bytes to 4 GB (" << MaxImageBytes << ")\n";
    return 1;
  }
  uint64_t at = o.recordOffset.value_or(o.size - sizeof record);
  if (at > o.size - sizeof record) {
    err << "pennaro-pack make-image: record offset " << at << ": the 64-byte record must end within the "
        << o.size << "-byte image\n";
    return 1;
  }
  // An output that cannot be written is refused before gigabytes are made.
  if (!tool::checkOutput(o.output, error)) {
    err << "pennaro-pack make-image: " << error << "\n";
    return 1;
  }
  Bytes image = fillerBytes(o.size, o.fill, o.seed);
  std::memcpy(&image[static_cast<size_t>(at)], &record, sizeof record);
  // A "$" of the noise right before the record is harmless: the scan reads
  // the record's own "$" again and finds it there.
  if (!tool::writeOutput(o.output, image, error)) {
    err << "pennaro-pack make-image: " << error << "\n";
    return 1;
  }
  out << "wrote " << o.output << ", " << o.size << " bytes, record at offset " << at << ": "
      << describeRecord(record) << "\n";
  return 0;
}

}  // namespace pack
