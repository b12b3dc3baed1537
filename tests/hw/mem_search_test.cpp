// The memory search on the simulated board: chunk boundaries, steps, the
// nth match, the end of the range, and the twelve entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hw_board.h"
#include "text/string.h"

using hwtest::HwBoard;

namespace {

const uint32_t Base = 0x00500000;  // extended RAM, cleared to zeros
const char Sig[] = "$CN1368$";
const uint16_t SigLength = 8;

// A board whose memory at Base holds the pattern at the given offsets.
struct SearchBoard : HwBoard {
  explicit SearchBoard(const std::vector<uint32_t>& offsets, const std::string& pattern = Sig) {
    for (uint32_t o : offsets) board.placeBytes(Base + o, pattern.data(), pattern.size());
  }
};

struct SearchCase {
  const char* name;
  std::vector<uint32_t> placed;  // offsets from Base that hold the pattern
  uint32_t length;
  uint32_t step;
  uint16_t nth;
  int64_t found;  // offset from Base of the expected match, or -1
};

class SearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchCases, FindsTheExpectedMatch) {
  const SearchCase& c = GetParam();
  SearchBoard b(c.placed);
  uint32_t want = c.found < 0 ? HwAccess::NotFound : Base + uint32_t(c.found);
  EXPECT_EQ(b.hw->searchMem(Base, c.length, c.step, c.nth, Sig, SigLength), want);
}

INSTANTIATE_TEST_SUITE_P(
    HwSearch, SearchCases,
    ::testing::Values(
        SearchCase{"straddles_chunk_boundary", {253}, 1024, 1, 0, 253},
        SearchCase{"straddles_second_boundary", {3, 507}, 1024, 1, 1, 507},
        SearchCase{"step_zero_is_step_one", {3}, 64, 0, 0, 3},
        SearchCase{"step_16_skips_offset_8", {8}, 64, 16, 0, -1},
        SearchCase{"step_16_finds_offset_32", {8, 32}, 64, 16, 0, 32},
        SearchCase{"step_16_across_chunks", {8, 400}, 1024, 16, 0, 400},
        SearchCase{"step_wider_than_chunk", {150, 600}, 1024, 300, 0, 600},
        SearchCase{"nth_2_is_the_third", {5, 40, 77, 300}, 512, 1, 2, 77},
        SearchCase{"nth_beyond_the_matches", {5, 40, 77}, 512, 1, 3, -1},
        SearchCase{"match_ends_on_last_byte", {120}, 128, 1, 0, 120},
        SearchCase{"match_would_end_past_range", {121}, 128, 1, 0, -1},
        SearchCase{"range_shorter_than_pattern", {0}, 7, 1, 0, -1},
        SearchCase{"length_zero", {0}, 0, 1, 0, -1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The range ends where FS ends: a read past its last byte would fault.
TEST(HwSearchBounds, ReadsNothingBeyondTheRange) {
  for (uint32_t length : {128u, 256u, 257u, 700u}) {
    SearchBoard b({length - SigLength});
    b.board.cpu().fsLimit = Base + length - 1;
    EXPECT_EQ(b.hw->searchMemFirst(Base, length, Sig), Base + length - SigLength) << "length " << length;
    EXPECT_EQ(b.hw->searchMemFirst(Base, length - 1, Sig), HwAccess::NotFound) << "length " << length;
  }
}

TEST(HwSearchBounds, LengthZeroReadsNothing) {
  SearchBoard b({0});
  b.board.cpu().fsLimit = Base - 1;
  EXPECT_EQ(b.hw->searchMemFirst(Base, 0, Sig), HwAccess::NotFound);
}

TEST(HwSearchBounds, RangeEndingAtFourGigabytes) {
  SearchBoard b({});
  b.board.placeBytes(0xFFFFFFF8, Sig, SigLength);
  EXPECT_EQ(b.hw->searchMemFirst(0xFFFFF000, 0x1000, Sig), 0xFFFFFFF8u);
  EXPECT_EQ(b.hw->searchMemStep(0xFFFFF000, 0x1000, 0x800, Sig), HwAccess::NotFound);
}

TEST(HwSearchBounds, PatternLongerThanAChunkIsNeverFound) {
  std::string fits(256, 'x');
  fits.front() = '<';
  fits.back() = '>';
  std::string tooLong = fits + "!";
  SearchBoard b({16}, tooLong);
  EXPECT_EQ(b.hw->searchMemFirst(Base, 4096, fits.data(), uint16_t(fits.size())), Base + 16);
  EXPECT_EQ(b.hw->searchMemFirst(Base, 4096, tooLong.data(), uint16_t(tooLong.size())), HwAccess::NotFound);
}

// Every byte before the match opens the pattern ("$"), so each candidate is
// a near miss; the match lies in the middle of the first chunk, on its last
// window, just behind it, and on a one-byte pattern at a chunk's last byte.
TEST(HwSearchNearMisses, EveryCandidateOpeningWithTheFirstByteIsTested) {
  for (uint32_t at : {0u, 100u, 247u, 248u, 249u, 255u, 256u, 500u}) {
    SearchBoard b({});
    b.board.placeBytes(Base, std::vector<uint8_t>(at + SigLength, '$'));
    b.board.placeBytes(Base + at, Sig, SigLength);
    EXPECT_EQ(b.hw->searchMemFirst(Base, 1024, Sig), Base + at) << "at " << at;
    EXPECT_EQ(b.hw->searchMemNth(Base, 1024, 1, Sig), HwAccess::NotFound) << "at " << at;
    EXPECT_EQ(b.hw->searchMemNth(Base, 1024, at, "$", 1), Base + at) << "at " << at;
  }
}

// Memory of a few letters, where patterns that overlap themselves match
// often and in runs: every match of each pattern, as the nth, against a
// byte-by-byte reference, across chunk boundaries and to the range's end.
TEST(HwSearchNearMisses, EveryMatchOfPatternsThatOverlapThemselves) {
  const uint32_t Length = 1500;
  std::vector<uint8_t> memory(Length);
  uint32_t seed = 12345;
  for (uint8_t& byte : memory) {
    seed = seed * 1103515245u + 12345u;
    byte = "aab$"[(seed >> 16) & 3];
  }
  SearchBoard b({});
  b.board.placeBytes(Base, memory);
  for (std::string pattern : {"aaaa", "abaa", "aaba", "$aab$", "aaaaaa", "aab$aa", "aabaab$aa"}) {
    std::vector<uint32_t> expected;
    for (uint32_t at = 0; at + pattern.size() <= Length; ++at)
      if (std::equal(pattern.begin(), pattern.end(), memory.begin() + at)) expected.push_back(at);
    ASSERT_FALSE(expected.empty()) << pattern;
    for (uint16_t nth = 0; nth <= expected.size(); ++nth) {
      uint32_t want = nth < expected.size() ? Base + expected[nth] : HwAccess::NotFound;
      EXPECT_EQ(b.hw->searchMemNth(Base, Length, nth, pattern.c_str()), want) << pattern << " nth " << nth;
    }
  }
}

// Each selection fixes its own step and nth; with matches at 3, 16 and 40
// every one of them gives a different answer.
TEST(HwSearchEntryPoints, EachFormAndSelection) {
  SearchBoard b({3, 16, 40});
  const uint32_t len = 256;
  String s(Sig);
  struct Entry {
    const char* name;
    uint32_t got;
    uint32_t want;
  };
  const Entry entries[] = {
      {"searchMem bytes", b.hw->searchMem(Base, len, 8, 1, Sig, SigLength), Base + 40},
      {"searchMem text", b.hw->searchMem(Base, len, 8, 1, Sig), Base + 40},
      {"searchMem String", b.hw->searchMem(Base, len, 8, 1, s), Base + 40},
      {"searchMemStep bytes", b.hw->searchMemStep(Base, len, 8, Sig, SigLength), Base + 16},
      {"searchMemStep text", b.hw->searchMemStep(Base, len, 8, Sig), Base + 16},
      {"searchMemStep String", b.hw->searchMemStep(Base, len, 8, s), Base + 16},
      {"searchMemNth bytes", b.hw->searchMemNth(Base, len, 1, Sig, SigLength), Base + 16},
      {"searchMemNth text", b.hw->searchMemNth(Base, len, 1, Sig), Base + 16},
      {"searchMemNth String", b.hw->searchMemNth(Base, len, 1, s), Base + 16},
      {"searchMemFirst bytes", b.hw->searchMemFirst(Base, len, Sig, SigLength), Base + 3},
      {"searchMemFirst text", b.hw->searchMemFirst(Base, len, Sig), Base + 3},
      {"searchMemFirst String", b.hw->searchMemFirst(Base, len, s), Base + 3},
  };
  for (const Entry& e : entries) EXPECT_EQ(e.got, e.want) << e.name;
  EXPECT_STREQ(s.text(), Sig);  // the String was passed by value
}

// The bytes form compares the given count, zero bytes included; the text
// form ends at the terminator.
TEST(HwSearchEntryPoints, BytesFormMatchesZeroBytesAndTextFormStopsAtTerminator) {
  const uint8_t withZero[5] = {'A', 0, 'B', 0, 'C'};
  SearchBoard b({});
  b.board.placeBytes(Base + 9, "A", 1);
  b.board.placeBytes(Base + 20, withZero, sizeof withZero);
  EXPECT_EQ(b.hw->searchMemFirst(Base, 64, withZero, sizeof withZero), Base + 20);
  EXPECT_EQ(b.hw->searchMemFirst(Base, 64, reinterpret_cast<const char*>(withZero)), Base + 9);
}

}  // namespace
