#include "shipped_reader.h"

#include <algorithm>
#include <cstring>

#include "app/mz_header.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// Each candidate a scan stops at: where it began and how many bytes were
// read for it.
struct Candidate {
  uint32_t at, length;
};

// The first offset at or after from that holds pattern; size when none.
size_t search(const Bytes& b, size_t from, const char* pattern, size_t length) {
  if (from >= b.size()) return b.size();
  auto it = std::search(b.begin() + static_cast<long>(from), b.end(), pattern, pattern + length);
  return static_cast<size_t>(it - b.begin());
}

// A scan as the program's: from start, every byte that is first (and, when
// second is not -1, followed by second) opens a candidate; take bytes are
// read into one buffer (fewer at the end of the file, the rest of the
// buffer keeping the last candidate's bytes), and the scan goes on behind
// them. Stops at the first candidate whose buffer opens with signature.
template <size_t Take>
std::optional<Candidate> scan(const Bytes& b, uint32_t start, uint8_t first, int second, const char* signature,
                              uint8_t (&buffer)[Take], std::vector<Candidate>& candidates) {
  std::memset(buffer, 0, Take);
  for (size_t at = start; at < b.size(); ++at) {
    if (b[at] != first) continue;
    if (second >= 0 && (at + 1 >= b.size() || b[at + 1] != second)) continue;
    size_t length = std::min(Take, b.size() - at);
    std::memcpy(buffer, &b[at], length);
    candidates.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(length)});
    if (std::memcmp(buffer, signature, 8) == 0) return candidates.back();
    at += length - 1;
  }
  return std::nullopt;
}

// The first whole or cut-off signature behind start that the scan did not
// return, with the candidate that covered it.
std::optional<Found> passedOver(const Bytes& b, uint32_t start, const char* signature, size_t recordSize,
                                const std::optional<Candidate>& taken, const std::vector<Candidate>& candidates) {
  size_t at = search(b, start, signature, 8);
  if (at >= b.size() || (taken && taken->at == at)) return std::nullopt;
  Found f;
  f.at = static_cast<uint32_t>(at);
  f.cutOff = at + recordSize > b.size();
  for (const Candidate& c : candidates)
    if (c.at < at && at < c.at + c.length) f.hiddenBy = c.at;
  return f;
}

}  // namespace

MzFacts readMzHeader(const Bytes& b) {
  MzFacts mz;
  MzHeader h;
  if (b.size() < sizeof h) {
    mz.problem = "shorter than an MZ header (28 bytes)";
    return mz;
  }
  std::memcpy(&h, b.data(), sizeof h);
  mz.isMz = isMzHeader(h);
  if (!mz.isMz) {
    mz.problem = "no \"MZ\" at its start";
    return mz;
  }
  mz.loadEnd = mzLoadImageEnd(h);
  mz.headerBytes = static_cast<uint32_t>(h.HeaderParagraphs) * 16;
  mz.relocations = h.Relocations;
  uint32_t tableEnd = static_cast<uint32_t>(h.RelocationTableOffset) + 4u * h.Relocations;
  if (h.Pages == 0 || h.LastPageBytes >= MzPageBytes)
    mz.problem = "its header declares no valid load image size (" + std::to_string(h.Pages) + " pages, " +
                 std::to_string(h.LastPageBytes) + " bytes in the last)";
  else if (mz.headerBytes < sizeof h || mz.headerBytes > mz.loadEnd)
    mz.problem = "a header of " + std::to_string(mz.headerBytes) + " bytes in the " + std::to_string(mz.loadEnd) +
                 " bytes it declares";
  else if (h.Relocations && (h.RelocationTableOffset < sizeof h || tableEnd > mz.headerBytes))
    mz.problem = "its relocation table (" + std::to_string(h.Relocations) + " entries at offset " +
                 std::to_string(h.RelocationTableOffset) + ") lies outside its header of " +
                 std::to_string(mz.headerBytes) + " bytes";
  else if (mz.loadEnd > b.size())
    mz.problem = "its header declares " + std::to_string(mz.loadEnd) + " bytes, the file has " +
                 std::to_string(b.size());
  return mz;
}

ShippedFacts readShippedFile(const Bytes& b) {
  ShippedFacts f;
  f.size = b.size();
  f.mz = readMzHeader(b);
  const uint32_t start = f.mz.isMz ? f.mz.loadEnd : 0;  // the appended data, as the program finds it

  std::vector<Candidate> candidates;
  uint8_t placeBuffer[sizeof(PlaceOffset)];
  std::optional<Candidate> place = scan(b, start, '$', -1, PlaceOffsetSignature, placeBuffer, candidates);
  if (place) {
    f.placeOffset = Found{place->at, std::nullopt, place->length < sizeof placeBuffer};
    std::memcpy(&f.placeOffsetRecord, placeBuffer, sizeof placeBuffer);
  }
  f.placeOffsetPassed = passedOver(b, start, PlaceOffsetSignature, sizeof(PlaceOffset), place, candidates);

  candidates.clear();
  uint8_t recordBuffer[sizeof(BiosInfoRecord)];
  std::optional<Candidate> record = scan(b, start, '$', 'C', BiosInfoSignature, recordBuffer, candidates);
  if (record) {
    f.imageRecord = Found{record->at, std::nullopt, record->length < sizeof recordBuffer};
    // Cut off, the buffer's tail still holds the last candidate's bytes, as
    // the program's does.
    std::memcpy(&f.imageRecordBytes, recordBuffer, sizeof recordBuffer);
  }
  f.imageRecordPassed = passedOver(b, start, BiosInfoSignature, sizeof(BiosInfoRecord), record, candidates);

  if (place && !f.placeOffset->cutOff) {
    uint32_t value = placeOffsetValue(f.placeOffsetRecord);
    size_t at = search(b, value, BiosInfoSignature, 8);
    if (at < b.size()) {
      f.firmwareRecord = Found{static_cast<uint32_t>(at), std::nullopt, at + sizeof(BiosInfoRecord) > b.size()};
      if (!f.firmwareRecord->cutOff) std::memcpy(&f.firmwareRecordBytes, &b[at], sizeof(BiosInfoRecord));
    }
  }
  return f;
}

}  // namespace pack
