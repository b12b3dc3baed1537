// Paths, the copy of the program's file, and the UpdateRequest record.
#include "app/update_request.h"

#include "cstd.h"

const char UpdateVariableName[] = "KovLumUtility";
// 4E2A7C31-9B08-4D5F-8E63-2A1C9F07D4B2 as it lies in memory.
const uint8_t UpdateVariableGuid[16] = {0x31, 0x7C, 0x2A, 0x4E, 0x08, 0x9B, 0x5F, 0x4D,
                                        0x8E, 0x63, 0x2A, 0x1C, 0x9F, 0x07, 0xD4, 0xB2};

String openPathOf(String programPath) {
  if (programPath.find(String(":")) == 0) return programPath;
  return programPath.afterKey(String(":"));
}

String imageNameOf(const PlaceOffset& record) {
  const int16_t MaxNameChars = 8;  // a DOS base name
  int16_t n = 0;
  while (n < MaxNameChars && n < static_cast<int16_t>(sizeof record.ImageName) &&
         record.ImageName[n] != '\0') {
    ++n;
  }
  return String(record.ImageName, n);
}

bool isPlainFileName(const String& name) {
  int16_t n = name.textLength();
  if (n == 0) return false;
  for (int16_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name.text()[i]);
    if (c < 0x20 || c == 0x7F) return false;  // control characters
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '.' || c == ' ') {
      return false;
    }
  }
  return true;
}

RequestPlan planRequest(String programPath, const String& openPath, const PlaceOffset& record) {
  RequestPlan plan{String(), false, String()};
  String namePart = programPath;
  if (programPath.find(String("\\")) != 0) {
    namePart = programPath.afterKey(String("\\"));
    plan.copyNeeded = namePart.find(String("\\")) != 0 || namePart.find(String("~")) != 0;
  }
  if (!plan.copyNeeded) {
    plan.requestPath = String("\\") + namePart;
    return plan;
  }
  plan.copyPath = String("\\") + imageNameOf(record) + String(".exe");
  plan.requestPath = plan.copyPath;
  // Copying a file onto itself would destroy it while it is read: when the
  // copy's name is the program's own file, the request names that file.
  if (plan.copyPath.upper() == openPath.upper()) plan.copyNeeded = false;
  return plan;
}

CopyResult copyProgramFile(plat::File* source, uint32_t size, const char* path) {
  const uint32_t ChunkSize = 0x8000;
  uint8_t* buffer = new (std::nothrow) uint8_t[ChunkSize];
  if (buffer == nullptr) {
    plat::close(source);
    return CopyResult::NoMemory;
  }
  CopyResult result = CopyResult::Done;
  plat::File* copy = nullptr;
  if (!plat::seek(source, 0, plat::Seek::Start)) {
    result = CopyResult::ReadFailed;
  } else if ((copy = plat::create(path)) == nullptr) {
    result = CopyResult::CreateFailed;
  }
  // A short read or write is an error: the copy is never padded.
  uint32_t remaining = size;
  while (result == CopyResult::Done && remaining > 0) {
    uint32_t chunk = remaining < ChunkSize ? remaining : ChunkSize;
    if (plat::read(source, buffer, chunk) != chunk) {
      result = CopyResult::ReadFailed;
    } else if (plat::write(copy, buffer, chunk) != chunk) {
      result = CopyResult::WriteFailed;
    } else {
      remaining -= chunk;
    }
  }
  plat::close(source);
  if (copy != nullptr && !plat::close(copy) && result == CopyResult::Done) {
    result = CopyResult::CloseFailed;
  }
  if (copy != nullptr && result != CopyResult::Done) plat::remove(path);
  delete[] buffer;
  return result;
}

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
