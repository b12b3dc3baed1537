#include "shipped_file.h"

#include <cstring>
#include <filesystem>

#include "app/image_checks.h"
#include "app/image_name.h"
#include "app/mz_header.h"
#include "firmware/record_text.h"
#include "platform/host/host.h"
#include "record_fields.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

namespace pack {
namespace {

using tool::Bytes;

const uint64_t MaxShippedBytes = 0xFFFFFFFFull;  // offsets in the file are 32-bit

bool fail(std::ostream& err, const std::string& message) {
  err << "pennaro-pack: " << message << "\n";
  return false;
}

int refuse(std::ostream& err, const std::string& message) {
  fail(err, message);
  return 1;
}

// The executable as linked: an MZ file whose load image is all of it.
bool checkExecutable(const std::string& path, const Bytes& exe, uint32_t& loadEnd, std::ostream& err) {
  MzHeader header;
  if (exe.size() < sizeof header) return fail(err, path + ": not an MZ executable (too short for its header)");
  std::memcpy(&header, exe.data(), sizeof header);
  if (!isMzHeader(header)) return fail(err, path + ": not an MZ executable (no \"MZ\" at its start)");
  if (header.LastPageBytes >= MzPageBytes || header.Pages == 0)
    return fail(err, path + ": not an MZ executable (its header declares no valid load image size)");
  loadEnd = mzLoadImageEnd(header);
  if (loadEnd > exe.size())
    return fail(err, path + ": " + std::to_string(exe.size()) + " bytes, shorter than the " +
                         std::to_string(loadEnd) + " bytes that its MZ header declares");
  if (loadEnd < exe.size())
    return fail(err, path + ": already carries " + std::to_string(exe.size() - loadEnd) +
                         " bytes of appended data behind the " + std::to_string(loadEnd) +
                         " bytes its MZ header declares; give the executable as linked");
  return true;
}

// Offset of the first valid record (signature and sum), or -1.
long firstValidRecord(const Bytes& image) {
  for (size_t at = 0; at + sizeof(BiosInfoRecord) <= image.size(); ++at)
    if (isValidBiosInfoRecord(&image[at])) return static_cast<long>(at);
  return -1;
}

PlaceOffset makePlaceOffset(uint32_t value, const std::string& name) {
  PlaceOffset record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.Signature, PlaceOffsetSignature, sizeof record.Signature);
  for (int i = 0; i < 4; ++i) record.Value[i] = static_cast<uint8_t>(value >> (8 * i));  // little-endian
  std::memcpy(record.ImageName, name.data(), name.size());
  return record;
}

// Runs the program's own searches over the file as written: the Place_Offset
// search must return the record, and the model check on a board of the
// image's model and version must accept the image.
bool checkWithTheProgramsSearches(const std::string& path, const PlaceOffset& expected,
                                  const BiosInfoRecord& record, std::ostream& err) {
  std::filesystem::path p = std::filesystem::absolute(path);
  plat::host::setDriveRoot(p.parent_path().string());
  plat::File* file = plat::openRead(("\\" + p.filename().string()).c_str());
  if (!file) return fail(err, path + ": cannot be read back");
  String boardModel = modelWithoutFullStops(recordModelName(record));
  ModelCheckResult check = checkModelInFile(file, record.MajorVersion, record.MinorVersion, boardModel);
  PlaceOffset found;
  std::memset(&found, 0, sizeof found);
  bool placeOffsetFound = findPlaceOffsetInFile(file, &found) == PlaceOffsetSearch::Found;
  plat::close(file);
  plat::host::resetOutput();
  if (!placeOffsetFound || std::memcmp(&found, &expected, sizeof found) != 0)
    return fail(err, "the program's search would not find the Place_Offset record behind the load image");
  if (check != Supported)
    err << "pennaro-pack: warning: the program's model check would not accept this image on a board of "
           "its own model and version (a model name that ends in a full stop, or another record met "
           "first); only /X or /ALL would let it through\n";
  return true;
}

}  // namespace

bool validImageName(const std::string& name, std::string& error) {
  const std::string quoted = "image name \"" + name + "\": ";
  switch (imageNameFault(name.data(), name.size())) {
    case ImageNameFault::None:
      return true;
    case ImageNameFault::Length:
      error = quoted + "1 to 8 characters";
      break;
    case ImageNameFault::Character:
      error = quoted + "a DOS base name takes letters, digits and !#$%&'()-@^_`{}~ (no extension, path, "
                       "blank or wildcard)";
      break;
    case ImageNameFault::Device:
      error = quoted + "the name of a DOS device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CLOCK$): DOS would "
                       "send the copy of the program to the device";
      break;
  }
  return false;
}

int packShippedFile(const PackOptions& o, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!validImageName(o.name, error)) return refuse(err, error);
  if (tool::sameFile(o.output, o.exe) || tool::sameFile(o.output, o.image))
    return refuse(err, o.output + ": the output would replace an input");

  Bytes exe, image;
  if (!tool::readInput(o.exe, exe, error) || !tool::readInput(o.image, image, error)) return refuse(err, error);
  uint32_t loadEnd = 0;
  if (!checkExecutable(o.exe, exe, loadEnd, err)) return 1;
  long recordAt = firstValidRecord(image);
  if (recordAt < 0)
    return refuse(err, o.image + ": holds no valid firmware information record (\"$CN1368$\" with a sum of 0)");
  uint64_t total = static_cast<uint64_t>(exe.size()) + sizeof(PlaceOffset) + image.size();
  if (total > MaxShippedBytes) return refuse(err, "the shipped file would exceed 4 GB");

  uint32_t imageAt = loadEnd + sizeof(PlaceOffset);
  PlaceOffset placeOffset = makePlaceOffset(imageAt, o.name);
  BiosInfoRecord record;
  std::memcpy(&record, &image[static_cast<size_t>(recordAt)], sizeof record);

  Bytes shipped;
  shipped.reserve(static_cast<size_t>(total));
  shipped.insert(shipped.end(), exe.begin(), exe.end());
  const uint8_t* po = reinterpret_cast<const uint8_t*>(&placeOffset);
  shipped.insert(shipped.end(), po, po + sizeof placeOffset);
  shipped.insert(shipped.end(), image.begin(), image.end());

  tool::OutputFile output(o.output);
  if (!output.open(error) || !output.write(shipped, error)) return refuse(err, error);
  if (!checkWithTheProgramsSearches(output.temporaryPath(), placeOffset, record, err)) return 1;
  if (!output.commit(error)) return refuse(err, error);

  char value[16];
  std::snprintf(value, sizeof value, "%08Xh", imageAt);
  const uint32_t headerBytes = static_cast<uint32_t>(exe[8] | exe[9] << 8) * 16;  // MzHeader.HeaderParagraphs
  out << "executable    " << o.exe << ": " << loadEnd << " bytes (MZ header " << headerBytes << ", load image "
      << loadEnd - headerBytes << ")\n"
      << "Place_Offset  at offset " << loadEnd << ", 23 bytes: Value " << imageAt << " (" << value
      << "), ImageName " << o.name << "\n"
      << "image         " << o.image << " at offset " << imageAt << ", " << image.size() << " bytes\n"
      << "record        at image offset " << recordAt << ": " << describeRecord(record) << "\n"
      << "wrote         " << o.output << ", " << total << " bytes\n";
  return 0;
}

}  // namespace pack
