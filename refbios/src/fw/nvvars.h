#ifndef __NVVARS_H
#define __NVVARS_H

#include "types.h" // u8

#define NVVAR_SMI_CMD        0xef   // byte written to SMI_CMD for the service
#define NVVAR_GET            0x01   // AH
#define NVVAR_SET            0x03   // AH

// Status in byte 33 of the request block.
#define NVVAR_SUCCESS        0x00
#define NVVAR_INVALID        0x82   // block, registers or pointers malformed
#define NVVAR_TOO_SMALL      0x85   // get: the size needed is in the block
#define NVVAR_STORE_ERROR    0x88   // no store, or the flash failed
#define NVVAR_STORE_FULL     0x89   // no room left for the variable
#define NVVAR_NOT_FOUND      0x8e

#define NVVAR_MAX_NAME       64     // UTF-16 units, terminator included

void nvvar_smi(u32 eax, u32 ebx, u32 esi);
int nvvar_get(const u16 *name, const u8 *guid, u32 *attributes, u32 *size
              , void *data);
int nvvar_set(const u16 *name, const u8 *guid, u32 attributes, u32 size
              , const void *data);

#endif // nvvars.h
