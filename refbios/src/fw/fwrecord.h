#ifndef __FWRECORD_H
#define __FWRECORD_H

#include "types.h" // u8

// The firmware information record: 64 bytes in the F-segment, found by
// its signature, valid when its bytes sum to 0.  Its fields are the build's
// model, version, date and the lowest image version it takes; the build
// writes them (refbios/stamp-record.py) into this placeholder.
struct fw_record {
    char signature[8];
    u8 version;
    u8 size;
    char model[32];
    char phase;
    u8 major;
    u8 minor;
    char revision;
    u16 year;
    u8 month;
    u8 day;
    char tag[5];
    u8 min_major;
    u8 min_minor;
    u8 reserved[6];
    u8 checksum;
} PACKED;

extern struct fw_record FirmwareRecord;

int fwrecord_find(const u8 *image, u32 len, u32 *offset);
int fwrecord_valid(const struct fw_record *record);

#endif // fwrecord.h
