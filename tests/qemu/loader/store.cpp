// Extents in extended memory from qmap::StoreBase up: the files in the order
// of the directory, each on a 16-byte boundary; new and moved extents at the
// top. Bytes move through the BIOS block move only.
#include "store.h"

#include "block_move.h"
#include "channels.h"
#include "cstd.h"
#include "disk.h"
#include "memory_map.h"

namespace store {

namespace {

const uint32_t Align = 16;
const uint16_t SectorsPerTransfer = 64;  // 32 KB of the bounce buffer per disk call

qdrive::Directory dir;
uint32_t at[qdrive::MaxFiles];        // where each file's extent starts
uint32_t capacity[qdrive::MaxFiles];  // bytes the extent holds
uint32_t top;                         // first free byte of the store
uint32_t end;                         // end of extended memory
bool changed;

uint32_t rounded(uint32_t bytes) { return (bytes + Align) & ~(Align - 1); }  // one byte to spare

// The extent of file holds `bytes` bytes: it grows in place when it is the
// top one, or moves to the top.
bool room(int file, uint32_t bytes) {
  if (bytes <= capacity[file]) return true;
  uint32_t want = rounded(bytes);
  if (at[file] + capacity[file] == top) {
    if (end - at[file] < want) return false;
    top = at[file] + want;
  } else {
    if (end - top < want) return false;
    if (!blockmove::copy(at[file], top, dir.File[file].Bytes)) return false;
    at[file] = top;
    top += want;
  }
  capacity[file] = want;
  return true;
}

// Disk sectors from lba into extended memory at to, through the bounce buffer.
bool readSectors(uint32_t lba, uint32_t bytes, uint32_t to) {
  while (bytes > 0) {
    uint16_t count = SectorsPerTransfer;
    uint32_t chunk = uint32_t{count} * qdrive::SectorBytes;
    if (bytes < chunk) {
      count = static_cast<uint16_t>(qdrive::sectorsFor(bytes));
      chunk = bytes;
    }
    if (!disk::read(lba, count, qmap::BounceLinear) || !blockmove::copy(qmap::BounceLinear, to, chunk))
      return false;
    lba += count;
    to += chunk;
    bytes -= chunk;
  }
  return true;
}

bool writeSectors(uint32_t from, uint32_t bytes, uint32_t lba) {
  while (bytes > 0) {
    uint16_t count = SectorsPerTransfer;
    uint32_t chunk = uint32_t{count} * qdrive::SectorBytes;
    if (bytes < chunk) {
      count = static_cast<uint16_t>(qdrive::sectorsFor(bytes));
      chunk = bytes;
    }
    if (!blockmove::copy(from, qmap::BounceLinear, chunk) || !disk::write(lba, count, qmap::BounceLinear))
      return false;
    lba += count;
    from += chunk;
    bytes -= chunk;
  }
  return true;
}

}  // namespace

bool load() {
  if (!disk::read(qdrive::DriveLba, qdrive::DirectorySectors, qmap::linear(&dir))) {
    channel::log("drive: the directory could not be read");
    return false;
  }
  if (memcmp(dir.Magic, qdrive::Magic, sizeof dir.Magic) != 0 || dir.Files > qdrive::MaxFiles ||
      dir.Commands > qdrive::MaxCommands || dir.KeyCount > qdrive::MaxKeys) {
    channel::log("drive: no drive directory behind the loader");
    return false;
  }
  uint32_t extended = blockmove::extendedBytes();
  end = 0x100000 + extended;
  top = qmap::StoreBase;
  if (end <= top) {
    channel::log("drive: %lu KB of extended memory hold no files", static_cast<unsigned long>(extended / 1024));
    return false;
  }
  for (uint8_t i = 0; i < dir.Files; ++i) {
    qdrive::Entry& e = dir.File[i];
    e.Path[qdrive::PathBytes - 1] = 0;
    at[i] = top;
    capacity[i] = rounded(e.Bytes);
    if (end - top < capacity[i]) {
      channel::log("drive: %s does not fit into extended memory", e.Path);
      return false;
    }
    top += capacity[i];
    if (!readSectors(qdrive::DriveLba + e.Sector, e.Bytes, at[i])) {
      channel::log("drive: %s could not be read", e.Path);
      return false;
    }
  }
  return true;
}

bool writeBack() {
  if (!changed) return true;
  uint8_t kept = 0;  // removed entries leave the directory
  for (uint8_t i = 0; i < dir.Files; ++i) {
    if (dir.File[i].Path[0] == 0) continue;
    dir.File[kept] = dir.File[i];
    at[kept] = at[i];
    capacity[kept++] = capacity[i];
  }
  dir.Files = kept;
  uint32_t sector = qdrive::DirectorySectors;
  for (uint8_t i = 0; i < dir.Files; ++i) {
    dir.File[i].Sector = sector;
    sector += qdrive::sectorsFor(dir.File[i].Bytes);
  }
  if (sector > dir.Sectors) {
    channel::log("drive: %lu sectors do not go back into the drive's %lu", static_cast<unsigned long>(sector),
                 static_cast<unsigned long>(dir.Sectors));
    return false;
  }
  for (uint8_t i = 0; i < dir.Files; ++i) {
    if (!writeSectors(at[i], dir.File[i].Bytes, qdrive::DriveLba + dir.File[i].Sector)) {
      channel::log("drive: %s could not be written back", dir.File[i].Path);
      return false;
    }
  }
  dir.WrittenBack = 1;
  return disk::write(qdrive::DriveLba, qdrive::DirectorySectors, qmap::linear(&dir));
}

const qdrive::Directory& directory() { return dir; }

int find(const char* path) {
  for (uint8_t i = 0; i < dir.Files; ++i)
    if (strcmp(dir.File[i].Path, path) == 0) return i;
  return NoFile;
}

bool isDirectory(int file) { return (dir.File[file].Attributes & qdrive::AttrDirectory) != 0; }
bool isReadOnly(int file) { return (dir.File[file].Attributes & qdrive::AttrReadOnly) != 0; }
uint32_t size(int file) { return dir.File[file].Bytes; }
uint32_t address(int file) { return at[file]; }

bool parentExists(const char* path) {
  const char* last = strrchr(path, '\\');
  if (last == path) return true;  // in the root
  char parent[qdrive::PathBytes];
  size_t n = static_cast<size_t>(last - path);
  memcpy(parent, path, n);
  parent[n] = 0;
  int file = find(parent);
  return file != NoFile && isDirectory(file);
}

int create(const char* path) {
  int file = find(path);
  if (file == NoFile) {
    file = find("");  // a removed entry, else a new one
    if (file == NoFile && dir.Files == qdrive::MaxFiles) return NoFile;
    if (file == NoFile) file = dir.Files++;
    qdrive::Entry& e = dir.File[file];
    memset(&e, 0, sizeof e);
    strncpy(e.Path, path, qdrive::PathBytes - 1);
    at[file] = top;
    capacity[file] = 0;
  }
  dir.File[file].Bytes = 0;
  dir.File[file].Changed = 1;
  changed = true;
  return file;
}

// The entry stays, without a path, so that the numbers of the others hold
// while programs run; the write-back leaves it out.
void remove(int file) {
  dir.File[file].Path[0] = 0;
  dir.File[file].Bytes = 0;
  changed = true;
}

void rename(int file, const char* path) {
  qdrive::Entry& e = dir.File[file];
  memset(e.Path, 0, sizeof e.Path);
  strncpy(e.Path, path, qdrive::PathBytes - 1);
  e.Changed = 1;  // written back under its new name
  changed = true;
}

uint32_t read(int file, uint32_t pos, uint32_t linear, uint32_t count) {
  uint32_t bytes = dir.File[file].Bytes;
  if (pos >= bytes) return 0;
  if (count > bytes - pos) count = bytes - pos;
  return blockmove::copy(at[file] + pos, linear, count) ? count : 0;
}

uint32_t write(int file, uint32_t pos, uint32_t linear, uint32_t count) {
  qdrive::Entry& e = dir.File[file];
  // What the extent can come to hold: its own bytes, or what is free above
  // it (the top extent) or above the top (any other), less the alignment.
  uint32_t most = capacity[file];
  uint32_t free = at[file] + capacity[file] == top ? end - at[file] : end - top;
  if (free >= Align && free - Align > most) most = free - Align;
  if (pos + count > most) count = pos < most ? most - pos : 0;  // the drive is full: a short write
  if (count == 0 || !room(file, pos + count)) return 0;
  if (pos > e.Bytes) {  // a write behind the end: the gap reads as zeros
    static const uint8_t zeros[256] = {};
    for (uint32_t p = e.Bytes; p < pos;) {
      uint32_t n = pos - p > sizeof zeros ? sizeof zeros : pos - p;
      if (!blockmove::copy(qmap::linear(zeros), at[file] + p, n)) return 0;
      p += n;
    }
  }
  if (!blockmove::copy(linear, at[file] + pos, count)) return 0;
  if (pos + count > e.Bytes) e.Bytes = pos + count;
  e.Changed = 1;
  changed = true;
  return count;
}

void truncate(int file, uint32_t pos) {
  if (pos < dir.File[file].Bytes) dir.File[file].Bytes = pos;
  dir.File[file].Changed = 1;
  changed = true;
}

}  // namespace store
