// Pattern search in physical memory: one algorithm behind twelve entry
// points (four selections, each with a bytes, a text and a String pattern).
#include "cstd.h"
#include "hw/hw_access.h"
#include "text/string.h"

namespace {

// Memory is read in chunks of this size into a stack buffer; a pattern
// must fit one chunk.
const uint32_t SearchChunk = 256;  // bytes
const uint16_t SkipFrom = 4;       // pattern bytes from which candidates are skipped

// The first candidate after k (k < lastFit) whose byte is first, or lastFit
// when there is none before it. For the time of the loop the byte behind
// lastFit holds first, so the loop needs no bound test per byte; it is put
// back afterwards.
uint32_t nextWithFirstByte(uint8_t* chunk, uint32_t k, uint32_t lastFit, uint8_t first) {
  uint8_t kept = chunk[lastFit + 1];
  chunk[lastFit + 1] = first;
  do ++k;
  while (chunk[k] != first);
  chunk[lastFit + 1] = kept;
  return k > lastFit ? lastFit : k;
}

// How far a candidate may move on when the byte under the pattern's last
// place is c: to the next place where c lies under an equal byte of the
// pattern, or past it all. Every match is still seen, in order.
void markShifts(uint16_t* shifts, const uint8_t* pattern, uint16_t patternLength) {
  for (uint16_t c = 0; c < 256; ++c) shifts[c] = patternLength;
  for (uint16_t i = 0; i + 1 < patternLength; ++i) shifts[pattern[i]] = static_cast<uint16_t>(patternLength - 1 - i);
}

}  // namespace

// Each chunk begins at the first candidate not yet tested, so consecutive
// chunks overlap by up to a pattern length and a match across a chunk
// boundary is still seen. No byte outside [start, start + length) is read;
// offsets are kept relative to start so that a range ending at 4 GB does
// not overflow.
uint32_t HwAccess::searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth,
                             const void* pattern, uint16_t patternLength) {
  // An empty pattern names nothing to look for.
  if (patternLength == 0 || patternLength > SearchChunk || patternLength > length) return NotFound;
  if (step == 0) step = 1;
  const uint8_t* wanted = static_cast<const uint8_t*>(pattern);
  uint8_t chunk[SearchChunk + 1];  // and room for the stop byte of nextWithFirstByte
  // A pattern of a few bytes or more is looked for by the byte under its
  // last place, which lets most candidates pass in steps of its length.
  const bool skipping = step == 1 && patternLength >= SkipFrom;
  uint16_t shifts[256];
  if (skipping) markShifts(shifts, wanted, patternLength);
  uint32_t offset = 0;  // the next candidate, relative to start
  while (length - offset >= patternLength) {
    uint32_t chunkLength = length - offset < SearchChunk ? length - offset : SearchChunk;
    readMemBlock(start + offset, chunk, chunkLength);
    uint32_t lastFit = chunkLength - patternLength;  // last window start inside the chunk
    uint32_t k = 0;
    if (skipping) {
      const uint8_t last = wanted[patternLength - 1];
      while (k <= lastFit) {
        uint8_t c = chunk[k + patternLength - 1];
        if (c == last && memcmp(chunk + k, wanted, patternLength) == 0) {
          if (nth == 0) return start + offset + k;
          --nth;
        }
        k += shifts[c];
      }
      offset += k;  // no candidate before k is left untested
      continue;
    }
    for (;;) {
      // The first byte alone turns most candidates away, without a call.
      if (chunk[k] == wanted[0] && memcmp(chunk + k, wanted, patternLength) == 0) {
        if (nth == 0) return start + offset + k;
        --nth;
      }
      if (step > lastFit - k) break;
      // Step 1 passes over the candidates that do not open with the first
      // byte; each of them would fail the test above.
      k = step == 1 ? nextWithFirstByte(chunk, k, lastFit, wanted[0]) : k + step;
    }
    if (step > length - offset - k) break;  // no candidate left in the range
    offset += k + step;
  }
  return NotFound;
}

uint32_t HwAccess::searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth, const char* text) {
  return searchMem(start, length, step, nth, text, static_cast<uint16_t>(strlen(text)));
}

uint32_t HwAccess::searchMem(uint32_t start, uint32_t length, uint32_t step, uint16_t nth, String pattern) {
  return searchMem(start, length, step, nth, pattern.text(), static_cast<uint16_t>(pattern.length()));
}

uint32_t HwAccess::searchMemStep(uint32_t start, uint32_t length, uint32_t step, const void* pattern,
                                 uint16_t patternLength) {
  return searchMem(start, length, step, 0, pattern, patternLength);
}

uint32_t HwAccess::searchMemStep(uint32_t start, uint32_t length, uint32_t step, const char* text) {
  return searchMem(start, length, step, 0, text);
}

uint32_t HwAccess::searchMemStep(uint32_t start, uint32_t length, uint32_t step, String pattern) {
  return searchMem(start, length, step, 0, pattern.text(), static_cast<uint16_t>(pattern.length()));
}

uint32_t HwAccess::searchMemNth(uint32_t start, uint32_t length, uint16_t nth, const void* pattern,
                                uint16_t patternLength) {
  return searchMem(start, length, 1, nth, pattern, patternLength);
}

uint32_t HwAccess::searchMemNth(uint32_t start, uint32_t length, uint16_t nth, const char* text) {
  return searchMem(start, length, 1, nth, text);
}

uint32_t HwAccess::searchMemNth(uint32_t start, uint32_t length, uint16_t nth, String pattern) {
  return searchMem(start, length, 1, nth, pattern.text(), static_cast<uint16_t>(pattern.length()));
}

uint32_t HwAccess::searchMemFirst(uint32_t start, uint32_t length, const void* pattern,
                                  uint16_t patternLength) {
  return searchMem(start, length, 1, 0, pattern, patternLength);
}

uint32_t HwAccess::searchMemFirst(uint32_t start, uint32_t length, const char* text) {
  return searchMem(start, length, 1, 0, text);
}

uint32_t HwAccess::searchMemFirst(uint32_t start, uint32_t length, String pattern) {
  return searchMem(start, length, 1, 0, pattern.text(), static_cast<uint16_t>(pattern.length()));
}
