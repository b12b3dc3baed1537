// The files of one capture, in the one folder it was given (made, one level
// as MD makes it, when it is missing): each written
// whole under an 8.3 name, every one remembered, so that a capture that
// cannot be finished takes all of them away again. The board file, which
// makes a folder a capture, is written last under a temporary name and only
// then given its own.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

class CaptureFolder {
 public:
  static constexpr uint16_t MaxFolderLength = 50;  // a file's path stays within DOS's 64 characters
  static constexpr uint16_t MaxFiles = 520;        // the ROM area, 255 tables, 256 functions, the board file
  static constexpr uint16_t NameSize = 13;         // 8.3 and the terminator
  static constexpr uint16_t ChunkBytes = 4096;     // memory copied to a file per step

  // folder: a DOS path, "" for the current folder. A folder name too long
  // for the files' paths leaves the object unusable (usable() false).
  explicit CaptureFolder(const char* folder);
  ~CaptureFolder();
  CaptureFolder(const CaptureFolder&) = delete;
  CaptureFolder& operator=(const CaptureFolder&) = delete;

  bool usable() const { return names_ != nullptr && buffer_ != nullptr; }
  const char* folder() const { return folder_; }
  // The DOS path of name in the folder, into path (MaxFolderLength + NameSize + 1 bytes).
  void pathOf(const char* name, char* path) const;

  // Removes what would make the folder look captured before this capture
  // is complete: the board file of an earlier capture and a temporary one
  // left behind. False when a board file is there and stays.
  bool clearBoardFile(const char* boardName, const char* tempName);

  // One file at a time: open, put, close. Each false once the file could
  // not be created or a write stored less than it was given; failedName()
  // then names the file.
  bool open(const char* name);
  bool put(const void* bytes, uint32_t count);
  bool line(const char* format, ...) __attribute__((format(printf, 2, 3)));  // the text and CR LF
  bool blank() { return put("\r\n", 2); }  // an empty line
  bool close();
  // A file holding length bytes of physical memory from address.
  bool copyMemory(const char* name, uint32_t address, uint32_t length);
  // The temporary file takes its final name; false when it cannot.
  bool publish(const char* tempName, const char* finalName);
  // Removes every file this object wrote (an open one is closed first).
  void removeAll();

  uint16_t files() const { return count_; }     // files written
  uint32_t bytes() const { return bytes_; }     // bytes in them
  const char* failedName() const { return failed_; }
  // Scratch memory of ChunkBytes for the caller's reads (4-byte aligned).
  uint32_t* buffer() { return buffer_; }

 private:
  bool fail(const char* name);
  // Makes the folder when it is missing, one level as MD makes it; true
  // when it was made (removeAll() then takes it away again).
  bool makeMissingFolder();

  char folder_[MaxFolderLength + 1];
  char (*names_)[NameSize];
  uint32_t* buffer_;
  uint16_t count_;
  uint32_t bytes_;
  plat::File* file_;  // the open file, or null
  char failed_[NameSize];
  bool madeFolder_;   // this capture made its folder
  bool triedFolder_;  // ... or tried to
};
