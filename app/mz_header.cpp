// The end of an MZ executable's load image, from its header.
#include "app/mz_header.h"

#include "cstd.h"

bool isMzHeader(const MzHeader& header) {
  return header.Signature[0] == 'M' && header.Signature[1] == 'Z';
}

uint32_t mzLoadImageEnd(const MzHeader& header) {
  if (header.Pages == 0) return 0;
  uint32_t whole = static_cast<uint32_t>(header.Pages) * MzPageBytes;
  // The last page is partly used unless its byte count is 0.
  if (header.LastPageBytes == 0) return whole;
  return whole - MzPageBytes + header.LastPageBytes;
}

uint32_t appendedDataStart(plat::File* file) {
  MzHeader header;
  memset(&header, 0, sizeof header);
  if (!plat::seek(file, 0, plat::Seek::Start)) return 0;
  if (plat::read(file, &header, sizeof header) != sizeof header || !isMzHeader(header)) return 0;
  return mzLoadImageEnd(header);
}
