#ifndef __FATFILE_H
#define __FATFILE_H

#include "types.h" // u8

#define FATFILE_OK          0
#define FATFILE_NO_DISK     -1      // no first hard disk, or it does not read
#define FATFILE_NO_FAT      -2      // no FAT partition on it
#define FATFILE_NOT_FOUND   -3
#define FATFILE_TOO_LARGE   -4
#define FATFILE_NO_MEMORY   -5

int fatfile_read(const char *path, u8 **data, u32 *size, u32 maxsize);

#endif // fatfile.h
