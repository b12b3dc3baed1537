// The files of drive C:, read from the boot disk into extended memory at the
// start and written back to it at the end. A file is an extent of extended
// memory; a file that outgrows its extent moves to the top of the store,
// where it can grow until the memory ends (then the drive is full).
#pragma once

#include <stdint.h>

#include "drive_layout.h"

namespace store {

const int NoFile = -1;

// Reads the directory and every file; false (with a line on the log) when
// the disk or the memory cannot hold them.
bool load();
// Writes the drive back when a file was created, written or removed; false
// when the disk refuses it or the drive's sectors do not hold it.
bool writeBack();

const qdrive::Directory& directory();
int find(const char* path);  // a file or directory by its canonical path, or NoFile
bool isDirectory(int file);
bool isReadOnly(int file);
uint32_t size(int file);
// The folder that holds path exists: the root, or a directory entry.
bool parentExists(const char* path);

// A file of that path with no bytes: the old one emptied, or a new entry.
// NoFile when the directory is full.
int create(const char* path);
void remove(int file);
// The file takes another path (DOS's rename); the caller made sure that no
// file has it yet.
void rename(int file, const char* path);
// count bytes at offset pos to and from physical memory; the bytes moved.
// A write stores fewer bytes when the drive is full; offsets behind the end
// read as nothing, and a write there fills the gap with zeros.
uint32_t read(int file, uint32_t pos, uint32_t linear, uint32_t count);
uint32_t write(int file, uint32_t pos, uint32_t linear, uint32_t count);
// The file ends at pos (a DOS write of no bytes).
void truncate(int file, uint32_t pos);

// Physical address of a file's bytes, for loading programs.
uint32_t address(int file);

}  // namespace store
