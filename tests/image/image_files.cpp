#include "image_files.h"

#include <algorithm>
#include <cstring>

#include "app/mz_header.h"

#include "platform/host/host.h"

namespace imagetest {

Bytes loadImage(uint32_t loadSize, const char* plantedModel) {
  Bytes image(loadSize, 0x90);  // 90h: neither "$" nor "C"
  MzHeader header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.Signature, "MZ", 2);
  header.LastPageBytes = static_cast<uint16_t>(loadSize % MzPageBytes);
  header.Pages = static_cast<uint16_t>((loadSize + MzPageBytes - 1) / MzPageBytes);
  header.HeaderParagraphs = 2;
  std::memcpy(image.data(), &header, std::min<size_t>(sizeof header, image.size()));
  Bytes planted = concat({bytesOf(makeRecord(plantedModel, 9, 99)), placeOffsetBytes(0x11223344, "PLANTED")});
  if (loadSize >= 32 + planted.size()) std::memcpy(&image[32], planted.data(), planted.size());
  return image;
}

BiosInfoRecord makeRecord(const char* model, uint8_t major, uint8_t minor, uint8_t minMajor,
                          uint8_t minMinor) {
  Bytes field(model, model + std::strlen(model));
  BiosInfoRecord r = makeRecordRaw(field, major, minor);
  r.MinMajor = minMajor;
  r.MinMinor = minMinor;
  sealBiosInfoRecord(&r);
  return r;
}

BiosInfoRecord makeRecordRaw(const Bytes& modelField, uint8_t major, uint8_t minor) {
  BiosInfoRecord r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.Signature, "$CN1368$", 8);
  r.Version = 2;
  r.Size = 64;
  std::memcpy(r.ModelName, modelField.data(), std::min<size_t>(modelField.size(), 32));
  r.PhaseCode = 'P';
  r.MajorVersion = major;
  r.MinorVersion = minor;
  r.Year = 2016;
  r.Month = 3;
  r.Day = 9;
  sealBiosInfoRecord(&r);
  return r;
}

Bytes bytesOf(const BiosInfoRecord& record) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  return Bytes(p, p + sizeof record);
}

Bytes placeOffsetBytes(uint32_t value, const char* imageName) {
  Bytes r = text("$OFFSET$");
  for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(value >> (8 * i)));
  Bytes name(11, 0);
  std::memcpy(name.data(), imageName, std::min<size_t>(std::strlen(imageName), 11));
  r.insert(r.end(), name.begin(), name.end());
  return r;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes filler(size_t count, uint8_t byte) { return Bytes(count, byte); }

Bytes concat(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Drive::Drive() : folder_("pennaro-drive") {
  plat::host::setDriveRoot(folder_.path());
  plat::host::resetOutput();
}

Drive::~Drive() {
  for (plat::File* f : files_) plat::close(f);
}

plat::File* Drive::open(const Bytes& bytes, const std::string& name) {
  testsupport::writeBytes(folder() + "/" + name, bytes);
  plat::File* f = plat::openRead(("\\" + name).c_str());
  if (f) files_.push_back(f);
  return f;
}

}  // namespace imagetest
