// The DOS file handles of the running program (INT 21h AH=3Ch-42h) over the
// drive's files, with DOS's error codes; handles 0-4 are the character
// devices a program inherits from the command interpreter.
#pragma once

#include <stdint.h>

namespace dosfiles {

const uint16_t Handles = 20;  // the PSP's handle table

enum Device : uint8_t { NoDevice, Stdin, Stdout, Stderr, Aux, Prn };

// A new program: handles 0-4 the devices, every other handle closed.
void reset();

// Each takes a DOS path by linear address and returns true, or false with
// the DOS error code in error.
bool create(uint32_t path, uint16_t& handle, uint16_t& error);
bool open(uint32_t path, uint8_t mode, uint16_t& handle, uint16_t& error);
bool remove(uint32_t path, uint16_t& error);
// DOS renames a file and never replaces one: an existing target, or a
// directory, is access denied.
bool rename(uint32_t from, uint32_t to, uint16_t& error);
bool close(uint16_t handle, uint16_t& error);
// count bytes between the file and the buffer at linear; done the bytes moved.
bool read(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
bool write(uint16_t handle, uint32_t linear, uint16_t count, uint16_t& done, uint16_t& error);
bool seek(uint16_t handle, uint8_t from, int32_t offset, uint32_t& position, uint16_t& error);
// IOCTL AX=4400h: a device's information word (bit 7; bits 0 and 1 for the
// console that standard input, output and error are), or a file's drive (2: C:).
bool deviceInfo(uint16_t handle, uint16_t& info, uint16_t& error);

// Where a write to a device goes; dos_output.cpp decides.
void writeDevice(Device device, uint32_t linear, uint16_t count);

}  // namespace dosfiles
