// The request block of a software-SMI variable call, laid out in
// conventional memory for the firmware's handler. Every address in it is a
// 32-bit linear address (segment * 16 + offset).
#pragma once

#include <stdint.h>

struct __attribute__((packed)) SmiVariableBlock {
  uint8_t Guid[16];        // copy of the variable's GUID
  uint32_t NameAddress;    // NUL-terminated UTF-16LE name
  uint32_t Attributes;     // in for set; out for get on success
  uint32_t DataSize;       // set: bytes of data; get: capacity in, size out
  uint32_t DataAddress;    // the caller's data buffer
  uint32_t CommandStatus;  // function code in; bits 8-15 the handler's status out
  uint32_t GuidAddress;    // this block's Guid
};
static_assert(sizeof(SmiVariableBlock) == 40, "SmiVariableBlock is 40 bytes");
static_assert(__builtin_offsetof(SmiVariableBlock, Guid) == 0, "Guid at 0");
static_assert(__builtin_offsetof(SmiVariableBlock, NameAddress) == 16, "NameAddress at 16");
static_assert(__builtin_offsetof(SmiVariableBlock, Attributes) == 20, "Attributes at 20");
static_assert(__builtin_offsetof(SmiVariableBlock, DataSize) == 24, "DataSize at 24");
static_assert(__builtin_offsetof(SmiVariableBlock, DataAddress) == 28, "DataAddress at 28");
static_assert(__builtin_offsetof(SmiVariableBlock, CommandStatus) == 32, "CommandStatus at 32");
static_assert(__builtin_offsetof(SmiVariableBlock, GuidAddress) == 36, "GuidAddress at 36");
