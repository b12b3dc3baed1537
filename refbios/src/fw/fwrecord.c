// The firmware information record of this build, and its search in an
// image.
//
// This file may be distributed under the terms of the GNU LGPLv3 license.

#include "fw/fwrecord.h" // struct fw_record
#include "string.h" // memcmp

// The signature is spelt out once, here, so that the image holds it in
// this record only.  The build stamps the other fields and the sum.
struct fw_record FirmwareRecord VARFSEG __aligned(16) = {
    .signature = { '$', 'C', 'N', '1', '3', '6', '8', '$' },
    .version = 2,
    .size = sizeof(struct fw_record),
};

// First offset of the signature in an image: 0 when found.
int
fwrecord_find(const u8 *image, u32 len, u32 *offset)
{
    u32 i;
    for (i = 0; i + sizeof(FirmwareRecord.signature) <= len; i++)
        if (!memcmp(image + i, FirmwareRecord.signature
                    , sizeof(FirmwareRecord.signature))) {
            *offset = i;
            return 0;
        }
    return -1;
}

int
fwrecord_valid(const struct fw_record *record)
{
    const u8 *p = (const u8*)record;
    u8 sum = 0;
    u32 i;
    for (i = 0; i < sizeof(*record); i++)
        sum += p[i];
    return !memcmp(record->signature, FirmwareRecord.signature
                   , sizeof(record->signature)) && sum == 0;
}
