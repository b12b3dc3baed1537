// The firmware update facility: at the start after a DOS program stored an
// update request in the variable KovLumUtility, it reads the file the
// request names from drive C:, checks it, writes its image into the
// firmware flash (unit 0) and restarts.  A refusal says why in one line
// and the start goes on with the firmware as it was.  The request is taken
// up (removed) whatever the outcome, so a faulty one cannot come back at
// every start.  docs/firmware-side.md describes what it reads and does.
//
// This file may be distributed under the terms of the GNU LGPLv3 license.

#include "fw/fatfile.h" // fatfile_read
#include "fw/fwrecord.h" // FirmwareRecord
#include "fw/nvvars.h" // nvvar_get
#include "hw/pflash.h" // pflash_find
#include "malloc.h" // free
#include "output.h" // printf
#include "stacks.h" // reset
#include "string.h" // memcmp
#include "util.h" // fwupdate_setup

#define REQUEST_KIND        2
#define REQUEST_HEADER      9
#define REQUEST_MAX         (REQUEST_HEADER + 2*64)
#define PLACE_RECORD        23      // "$OFFSET$", Value, image name
#define MAX_FILE            (16*1024*1024)

static const u16 UpdateName[] = {
    'K','o','v','L','u','m','U','t','i','l','i','t','y', 0
};
static const u8 UpdateGuid[16] = {
    0x31, 0x7c, 0x2a, 0x4e, 0x08, 0x9b, 0x5f, 0x4d,
    0x8e, 0x63, 0x2a, 0x1c, 0x9f, 0x07, 0xd4, 0xb2
};

// One line, on the screen and the debug port alike.
#define refuse(fmt, args...) printf("update refused: " fmt "\n", ##args)

static u32
le32_at(const u8 *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24);
}

static const char *
version_text(const struct fw_record *r, char *buf, int len)
{
    // Two digits after the point, as the record's readers print it.
    snprintf(buf, len, "%c%d.%d%d", r->phase, r->major, r->minor / 10, r->minor % 10);
    return buf;
}

static const char *
model_text(const struct fw_record *r, char *buf)
{
    memcpy(buf, r->model, sizeof(r->model));
    buf[sizeof(r->model)] = 0;
    return buf;
}

// The model names up to their first NUL, letter for letter.
static int
same_model(const struct fw_record *a, const struct fw_record *b)
{
    u32 i;
    for (i = 0; i < sizeof(a->model); i++) {
        if (a->model[i] != b->model[i])
            return 0;
        if (!a->model[i])
            break;
    }
    return 1;
}

// Checks the file and writes its image; 0 once the flash holds it.
static int
apply(const char *path, u32 value, u8 *file, u32 size)
{
    char text[40], text2[16], text3[40];
    if (size < 2 || file[0] != 'M' || file[1] != 'Z') {
        refuse("file %s is not an MZ executable", path);
        return -1;
    }
    // The Place_Offset record lies right in front of the image.
    if (value < PLACE_RECORD || value > size
        || le32_at(file + value - PLACE_RECORD) != 0x46464f24    // "$OFF"
        || le32_at(file + value - PLACE_RECORD + 4) != 0x24544553 // "SET$"
        || le32_at(file + value - PLACE_RECORD + 8) != value) {
        refuse("no Place_Offset record at Value - 23 (Value %u)", value);
        return -1;
    }
    struct pflash_s flash;
    if (pflash_find(0, &flash)) {
        refuse("no firmware flash");
        return -1;
    }
    u8 *image = file + value;
    u32 len = size - value;
    if (len != flash.size) {
        refuse("image of %u bytes, the firmware flash holds %u", len, flash.size);
        return -1;
    }
    u32 at;
    if (fwrecord_find(image, len, &at)) {
        refuse("no firmware record in the image");
        return -1;
    }
    if (at + sizeof(struct fw_record) > len) {
        refuse("firmware record in the image is cut off");
        return -1;
    }
    struct fw_record *rec = (void*)(image + at);
    if (!fwrecord_valid(rec)) {
        refuse("firmware record in the image has a bad check sum");
        return -1;
    }
    if (!same_model(rec, &FirmwareRecord)) {
        refuse("image is for model %s, the board is %s", model_text(rec, text)
               , model_text(&FirmwareRecord, text3));
        return -1;
    }

    // From here on the old firmware is being replaced.  This code runs from
    // RAM; the flash answers status while it works.
    printf("update: writing %s %s into the firmware flash\n"
           , model_text(rec, text), version_text(rec, text2, sizeof(text2)));
    u32 offset;
    for (offset = 0; offset < len; offset += flash.blocksize) {
        if (!memcmp(flash.base + offset, image + offset, flash.blocksize))
            continue;       // already as the image has it
        if (pflash_erase(&flash, offset)
            || pflash_program(&flash, offset, image + offset, flash.blocksize)
            || memcmp(flash.base + offset, image + offset, flash.blocksize)) {
            printf("update FAILED: the flash block at %x did not take the image;"
                   " the firmware flash is incomplete\n", offset);
            return -2;
        }
    }
    return 0;
}

// Called once the disks are set up, before the boot.
void
fwupdate_setup(void)
{
    if (!CONFIG_QEMU)
        return;
    // Which firmware this is, on every start's first screen.
    char model[40], version[16];
    const struct fw_record *r = &FirmwareRecord;
    printf("Firmware %s %s, %d/%d%d/%d%d\n", model_text(r, model)
           , version_text(r, version, sizeof(version)), r->year
           , r->month / 10, r->month % 10, r->day / 10, r->day % 10);

    u8 req[REQUEST_MAX];
    u32 size = sizeof(req), attributes;
    int status = nvvar_get(UpdateName, UpdateGuid, &attributes, &size, req);
    if (status == NVVAR_NOT_FOUND || status == NVVAR_STORE_ERROR)
        return;
    // Taken up whatever follows.
    nvvar_set(UpdateName, UpdateGuid, 0, 0, NULL);
    if (status != NVVAR_SUCCESS) {
        refuse("request of %u bytes is too long", size);
        return;
    }
    if (size < REQUEST_HEADER || req[0] != REQUEST_KIND || req[3] != size
        || (size - REQUEST_HEADER) % 2 || size == REQUEST_HEADER) {
        refuse("malformed request (%u bytes)", size);
        return;
    }
    u16 flags = req[1] | (req[2] << 8);
    u32 value = le32_at(req + 4);
    char path[64 + 1];
    u32 i, n = (size - REQUEST_HEADER) / 2;
    for (i = 0; i < n; i++) {
        u16 c = req[REQUEST_HEADER + 2*i] | (req[REQUEST_HEADER + 2*i + 1] << 8);
        if (c < 0x20 || c > 0x7e) {
            refuse("path holds a character outside printable ASCII");
            return;
        }
        path[i] = c;
    }
    path[n] = 0;
    if (path[0] != '\\') {
        refuse("path %s does not begin with \\", path);
        return;
    }
    dprintf(1, "update: request %s, Value %u, flags %04x\n", path, value, flags);

    u8 *file = NULL;
    u32 filesize = 0;
    int ret = fatfile_read(path, &file, &filesize, MAX_FILE);
    if (ret == FATFILE_NOT_FOUND) {
        refuse("file %s not found", path);
        return;
    }
    if (ret) {
        refuse("file %s cannot be read (%d)", path, ret);
        return;
    }
    char before[16], after[16];
    version_text(&FirmwareRecord, before, sizeof(before));
    ret = apply(path, value, file, filesize);
    if (!ret) {
        struct fw_record *rec = (void*)(file + value);
        u32 at = 0;
        fwrecord_find((u8*)rec, filesize - value, &at);
        version_text((void*)((u8*)rec + at), after, sizeof(after));
        printf("update applied: firmware %s -> %s; restarting\n", before, after);
        free(file);
        reset();
    }
    free(file);
}
