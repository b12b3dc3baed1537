// The update facility's checks of the request and the image.
#include "sim/fw/update_facility.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {
const uint8_t RequestKind = 2;     // "update from this file"
// The name and the vendor GUID together identify the request variable; find and remove both take
// the pair.
const std::u16string UpdateName = u"KovLumUtility";
const Guid UpdateGuid = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                              0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};

// Hex text with an h suffix: 6144 gives "1800h".
std::string hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%Xh", v);
  return s;
}
}  // namespace

std::optional<UpdateResult> runUpdateFacility(VariableStore& store, const UpdatePlatform& platform) {
  const Variable* v = store.find(UpdateName, UpdateGuid);
  if (!v) return std::nullopt;
  // The bytes are copied before remove, which destroys the variable v points to.
  const std::vector<uint8_t> data = v->data;
  store.remove(UpdateName, UpdateGuid);  // taken up, whatever the outcome: no retry at every start

  UpdateResult u;
  // Each refusal returns u as filled so far, so a refused result still reports the flags, place
  // offset and path decoded before the failing check.
  auto refuse = [&u](const std::string& reason) {
    u.reason = reason;
    return u;
  };
  if (data.size() < sizeof(UpdateRequestHeader)) return refuse("request shorter than its 9-byte header");
  UpdateRequestHeader h;
  std::memcpy(&h, data.data(), sizeof h);
  u.flags = h.flags;
  // Four loose bytes put together little-endian: 00 10 02 00 gives 21000h.
  u.placeOffset = uint32_t(h.placeOffset[0]) | uint32_t(h.placeOffset[1]) << 8 |
                  uint32_t(h.placeOffset[2]) << 16 | uint32_t(h.placeOffset[3]) << 24;
  const size_t pathBytes = data.size() - sizeof h;
  bool printable = true;
  // The path is decoded before the kind and size checks so that every refusal can show it; units
  // outside 20h..7Eh become '?', and an odd trailing byte is left out here and refused below.
  for (size_t i = 0; i + 1 < pathBytes; i += 2) {
    uint16_t c = uint16_t(data[sizeof h + i] | data[sizeof h + i + 1] << 8);
    if (c < 0x20 || c > 0x7E) printable = false;  // a DOS path in printable ASCII
    u.path += c >= 0x20 && c <= 0x7E ? char(c) : '?';
  }
  if (h.kind != RequestKind) return refuse("request kind " + std::to_string(h.kind) + ", not 2");
  // TotalSize is one byte, so a request longer than 255 bytes never matches; a path of 6
  // characters gives 9 + 12 = 21.
  if (h.totalSize != data.size())
    return refuse("TotalSize " + std::to_string(h.totalSize) + " differs from the stored size " +
                  std::to_string(data.size()));
  if (pathBytes % 2) return refuse("path is not whole UTF-16 characters");
  if (pathBytes == 0) return refuse("path is empty");
  if (!printable) return refuse("path holds a character outside printable ASCII");
  // The even and non-empty checks above leave at least two path bytes, so u.path holds a character
  // here.
  if (u.path[0] != '\\') return refuse("path does not begin with \\");

  std::vector<uint8_t> file;
  std::string why;
  if (!platform.readFile(u.path, file, why)) return refuse("file " + u.path + " " + why);
  if (u.placeOffset >= file.size())
    return refuse("place offset " + hex(u.placeOffset) + " lies beyond the file's end " + hex(uint32_t(file.size())));

  // The image begins at the place offset; its record lies somewhere inside.
  long at = findRecordSignature(file.data(), file.size(), u.placeOffset);
  if (at < 0) return refuse("no firmware record in the image");
  if (size_t(at) + sizeof(FirmwareRecord) > file.size()) return refuse("firmware record in the image is cut off");
  FirmwareRecord image;
  std::memcpy(&image, file.data() + at, sizeof image);
  if (!recordValid(image)) return refuse("firmware record in the image has a bad check sum");
  std::optional<FirmwareRecord> current = platform.currentRecord();
  if (!current) return refuse("the board has no firmware record");
  // Of the two records, only the model names are compared before flashing.
  if (recordModel(image) != recordModel(*current))
    return refuse("image is for model " + recordModel(image) + ", the board is " + recordModel(*current));

  platform.flash(image);
  u.applied = true;
  u.newVersion = recordVersion(image);
  return u;
}

}  // namespace sim
