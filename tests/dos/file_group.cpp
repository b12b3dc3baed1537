// Buffered file I/O under DOS: a file larger than 64 KB written in small and
// large pieces, read back by bytes and blocks, seeks within the buffer that
// cost no DOS read, short reads at the end, and the failures.
#include "cstd.h"
#include "platform/platform.h"
#include "runtime.h"
#include "selftest.h"

namespace selftest {

namespace {

const uint32_t FileBytes = 100000;  // past 64 KB
const uint32_t Block = 32768;        // the size of the program's copy buffer
const char Path[] = "\\SELFTEST.DAT";

// Not periodic in 256: a byte read from the wrong place shows.
uint8_t pattern(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8)); }

bool writeFile(Group& g, uint8_t* block) {
  plat::File* f = plat::create(Path);
  if (!g.check(f != nullptr, "create failed")) return false;
  static const uint32_t Pieces[] = {1, 100, 3000, Block, 7, 2047, 2048, Block, 10};
  uint32_t at = 0;
  for (int i = 0; at < FileBytes; i = (i + 1) % 9) {
    uint32_t n = Pieces[i] < FileBytes - at ? Pieces[i] : FileBytes - at;
    for (uint32_t k = 0; k < n; ++k) block[k] = pattern(at + k);
    uint32_t stored = plat::write(f, block, n);
    g.check(stored == n, "write of %lu at %lu stored %lu", static_cast<unsigned long>(n),
            static_cast<unsigned long>(at), static_cast<unsigned long>(stored));
    at += n;
  }
  g.check(plat::position(f) == FileBytes, "position after writing");
  return g.check(plat::close(f), "close after writing failed");
}

void readFile(Group& g, uint8_t* block) {
  plat::File* f = plat::openRead(Path);
  if (!g.check(f != nullptr, "open for reading failed")) return;
  g.check(plat::seek(f, 0, plat::Seek::End) && plat::position(f) == FileBytes, "size by seek");
  g.check(plat::seek(f, 0, plat::Seek::Start) && plat::position(f) == 0, "back to the start");

  bool bytesOk = true;
  for (uint32_t i = 0; i < 10; ++i) bytesOk &= plat::readByte(f) == pattern(i);
  g.check(bytesOk, "first ten bytes");

  uint32_t reads = dos::fileCounters().reads;
  g.check(plat::seek(f, 3, plat::Seek::Start) && plat::readByte(f) == pattern(3), "seek back to 3");
  g.check(plat::seek(f, -2, plat::Seek::Current) && plat::readByte(f) == pattern(2), "seek -2");
  g.check(dos::fileCounters().reads == reads, "a seek within the buffer read the disk");

  g.check(plat::seek(f, 5000, plat::Seek::Start), "seek to 5000");
  uint32_t n = plat::read(f, block, Block);
  bool same = n == Block;
  for (uint32_t k = 0; same && k < Block; ++k) same = block[k] == pattern(5000 + k);
  g.check(same, "block of 32 KB at 5000");
  g.check(plat::position(f) == 5000 + Block, "position after the block");

  g.check(plat::seek(f, 70000, plat::Seek::Start) && plat::readByte(f) == pattern(70000),
          "byte at 70000");
  g.check(plat::position(f) == 70001, "position 70001");
  uint8_t small[5];
  g.check(plat::read(f, small, 5) == 5 && small[4] == pattern(70005), "five bytes at 70001");

  memset(block, 0xEE, 100);
  g.check(plat::seek(f, -10, plat::Seek::End), "seek to 10 before the end");
  n = plat::read(f, block, 100);
  g.check(n == 10 && block[9] == pattern(FileBytes - 1) && block[10] == 0xEE,
          "short read at the end gave %lu", static_cast<unsigned long>(n));
  g.check(plat::readByte(f) == -1, "readByte at the end");
  g.check(plat::read(f, block, 1) == 0, "read at the end");
  g.check(!plat::seek(f, -1, plat::Seek::Start) && plat::position(f) == FileBytes,
          "seek before the start");
  g.check(plat::close(f), "close after reading");
}

}  // namespace

bool fileGroup() {
  Group g("file");
  uint8_t* block = new (std::nothrow) uint8_t[Block];
  if (g.check(block != nullptr, "no 32 KB buffer") && writeFile(g, block)) readFile(g, block);
  delete[] block;
  g.check(plat::remove(Path), "remove failed");
  g.check(plat::openRead(Path) == nullptr, "open of a removed file");
  g.check(!plat::remove(Path), "second remove");
  g.check(plat::create("\\NO_SUCH\\DIR\\X.DAT") == nullptr, "create in a missing folder");
  return g.report();
}

}  // namespace selftest
