// The boot disk of the QEMU runs, as the host tool writes it and the loader
// reads it: sector 0 the boot sector, the loader behind it, and from
// DriveLba on the drive C: a directory of DirectorySectors sectors (what to
// run, the keys typed, the files), then each file's bytes from a sector
// boundary. After the run the loader writes the drive back in the same
// form, so the host can read what the programs left on it. Compiled for the
// host and for the loader alike: fixed-width fields, packed.
#pragma once

#include <stdint.h>

namespace qdrive {

const uint32_t SectorBytes = 512;
const uint32_t DriveLba = 128;          // sectors 0-127: the boot sector and the loader
const uint32_t DirectorySectors = 16;   // 8 KB
const uint16_t PathBytes = 64;          // a DOS path from the root, NUL-terminated
const uint16_t TailBytes = 127;         // a command tail as the PSP holds it, without the CR
const uint8_t MaxCommands = 4;
const uint8_t MaxFiles = 64;
const uint8_t MaxKeys = 15;             // what the BIOS keyboard buffer holds

const uint8_t AttrReadOnly = 0x01;      // DOS attributes
const uint8_t AttrDirectory = 0x10;

const char Magic[8] = {'P', 'N', 'R', 'D', 'R', 'I', 'V', 'E'};

// A file or directory of the drive.
struct __attribute__((packed)) Entry {
  char Path[PathBytes];   // upper case, from the root: "\TOOLS\UPDATE.EXE"
  uint32_t Sector;        // first sector of the bytes, counted from DriveLba
  uint32_t Bytes;
  uint8_t Attributes;     // AttrReadOnly, AttrDirectory
  uint8_t Changed;        // set by the loader: created or written during the run
  uint8_t Reserved[6];
};
static_assert(sizeof(Entry) == 80, "Entry is 80 bytes");
static_assert(__builtin_offsetof(Entry, Sector) == 64, "Entry.Sector at 64");

// A program to run, as a command interpreter would start it.
struct __attribute__((packed)) Command {
  char Path[PathBytes];   // "\TOOLS\UPDATE.EXE"; the drive is C:
  uint8_t TailLength;
  char Tail[TailBytes];   // " /C", as DOS puts it into the PSP
};
static_assert(sizeof(Command) == 192, "Command is 192 bytes");

struct __attribute__((packed)) Directory {
  char Magic[8];
  uint32_t Sectors;       // the whole drive, directory included: room for what is written back
  uint8_t Commands;       // run in order; the last one is the program whose results count
  uint8_t KeyCount;
  uint16_t Keys[MaxKeys]; // typed before the first command: scan code << 8 | character
  uint8_t Files;
  uint8_t WrittenBack;    // 1 once the loader wrote the drive back after the run
  uint8_t Reserved[18];
  Command Run[MaxCommands];
  Entry File[MaxFiles];
  uint8_t Padding[DirectorySectors * SectorBytes - 64 - MaxCommands * sizeof(Command) -
                  MaxFiles * sizeof(Entry)];
};
static_assert(sizeof(Directory) == DirectorySectors * SectorBytes, "Directory fills its sectors");
static_assert(__builtin_offsetof(Directory, Run) == 64, "Directory.Run at 64");

inline uint32_t sectorsFor(uint32_t bytes) { return (bytes + SectorBytes - 1) / SectorBytes; }

}  // namespace qdrive
