// The board-file library: board descriptions as TOML files, read and checked
// (board_check.h) without building a board, for pcsim, pennaro-host and
// pennaro-pack alike. boards/README.md has a table of every key, its default
// and its range. In short:
//
//   name = "demo"
//   [firmware]   model = "DEMO-BOARD"  version = "P2.05"  date = "2016/03/09"
//                min_version = "2.00"  record_address = 0xF8000      (no table: no record)
//   [acpi]       smi_cmd = 0xB2  rsdp_address = 0xF6000  tables_address = 0xFE0000
//                rsdp_revision = 0                                   (no table: no tables)
//   [[memory]]   address = 0xE0000  file = "rom.bin"                 (placed after everything generated)
//   [ram]        extended = 0xF00000                                 (bytes from 1 MB)
//   [pci]        ecam_base = 0xE0000000                              (absent: no window)
//   [[pci.device]] bus = 0  device = 0  function = 0  vendor = 0x8086  device_id = 0x29C0
//                class = 0x060000  header_type = 0  config = "file.bin" (optional)
//   [cpu]        vendor = "AuthenticAMD"  family = 0x10  model = 4  stepping = 2
//   [[cpu.msr]]  index = 0xC001001F  value = 0x10
//   [kbc]        present = true  a20 = false  busy_reads = 20     (status reads busy after each byte)
//   [a20]        port92 = false  bios = false     (the fast gate at 92h; INT 15h AX=2400h..2403h)
//   [timer]      period = 65536                                      (program instructions per IRQ0; 0: off)
//   [smi]        handler = "store" | "ignore" | "busy-once" | "busy" | "status"   status = 0x01
//   [nvram]      file = "nvram.json"
//   [disk]       free_bytes = 1000000  read_error_at = 123456  read_only = ["\\A.EXE"]
//                block_move_cache = true   (DOS file reads and writes leave 64 KB segment limits)
//                write_behind = true       (a cache that holds written data until a flush)
//   [dos]        devices = ["EMMXXXX0", "XMSXXXX0"]   (character devices that drivers install)
//
// An unknown key is an error, so a misspelt key does not go unnoticed.
//
// A file the board names (memory.file, pci.device.config, nvram.file) is a
// path relative to the board file's folder, with / between names, that stays
// in that folder: an absolute path, "..", a backslash or a link that leads
// out of the folder is refused. When no file has its exact name, the one
// whose name differs only in case is taken (a stick written by DOS may show
// its short names in lower case).
//
// A board can also be a folder holding a board file named FolderBoardFile
// beside its raw files, as a capture of a machine gives it: loadBoardFile
// takes the folder's path.
#pragma once

#include <cstdint>
#include <string>

#include "sim/board_spec.h"

namespace sim {

const char* const FolderBoardFile = "BOARD.TOM";

// Reads and checks (checkBoardSpec) a board file or a capture's folder.
// False with one line naming the board file, the key or file and the
// problem: every reader of board files refuses a board with the same line.
bool loadBoardFile(const std::string& path, BoardSpec& desc, std::string& error);
// The same over a board file's text; baseDir is the folder its files lie in.
bool parseBoardText(const std::string& text, const std::string& baseDir, BoardSpec& desc, std::string& error);

// A handler behaviour by its board-file name: "store", "ignore",
// "busy-once", "busy" or "status"; "status=N" also sets the status byte.
// False with the reason in error.
bool parseSmiHandler(const std::string& text, SmiBehaviour& behaviour, uint8_t& status, std::string& error);

}  // namespace sim
