// Firmware variables, kept in flash unit 1, and the software-SMI service
// that DOS programs reach them through.
//
// The store is the device's first erase block: a magic and a list of
// entries, each a header, the name (UTF-16, terminator included) and the
// data.  A change reads the block, edits it in memory, erases it and
// programs it again.
//
// This file may be distributed under the terms of the GNU LGPLv3 license.

#include "fw/nvvars.h" // nvvar_smi
#include "hw/pflash.h" // pflash_find
#include "output.h" // dprintf
#include "string.h" // memcpy
#include "x86.h" // set_a20

#define STORE_MAGIC       0x5356564e    // "NVVS"
#define STORE_BYTES       4096          // one erase block of QEMU's pflash
#define CONVENTIONAL_TOP  0xa0000       // SMRAM begins here
#define BLOCK_BYTES       40
#define BLOCK_STATUS      33
#define BLOCK_COMMAND     32

struct nvvar_block {
    u8 guid[16];
    u32 name;
    u32 attributes;
    u32 size;
    u32 data;
    u32 command;
    u32 guidaddr;
} PACKED;

struct nvvar_entry {
    u16 bytes;          // the whole entry
    u16 namebytes;
    u32 size;
    u32 attributes;
    u8 guid[16];
} PACKED;

struct nvvar_store {
    u32 magic;
    u32 used;           // bytes of the block in use, this header included
    u8 body[STORE_BYTES - 8];
} PACKED;

#define STORE_ROOM (STORE_BYTES - 8 - sizeof(struct nvvar_entry) - 2*2)

static int
store_open(struct pflash_s *flash, struct nvvar_store *store)
{
    if (pflash_find(1, flash) || flash->blocksize < STORE_BYTES)
        return -1;
    memcpy(store, flash->base, STORE_BYTES);
    if (store->magic != STORE_MAGIC || store->used < 8 || store->used > STORE_BYTES) {
        // Erased or never written: an empty store.
        store->magic = STORE_MAGIC;
        store->used = 8;
    }
    return 0;
}

static int
store_save(struct pflash_s *flash, struct nvvar_store *store)
{
    memset((u8*)store + store->used, 0xff, STORE_BYTES - store->used);
    if (pflash_erase(flash, 0) || pflash_program(flash, 0, store, store->used))
        return -1;
    return memcmp(flash->base, store, STORE_BYTES) ? -1 : 0;
}

static u32
name_bytes(const u16 *name)
{
    u32 n = 0;
    while (name[n])
        n++;
    return (n + 1) * 2;
}

static struct nvvar_entry *
store_find(struct nvvar_store *store, const u16 *name, const u8 *guid)
{
    u32 namebytes = name_bytes(name);
    u8 *p = (u8*)store + 8, *end = (u8*)store + store->used;
    while (p + sizeof(struct nvvar_entry) <= end) {
        struct nvvar_entry *e = (void*)p;
        if (e->bytes < sizeof(*e) || p + e->bytes > end)
            break;
        if (e->namebytes == namebytes && !memcmp(e->guid, guid, 16)
            && !memcmp(p + sizeof(*e), name, namebytes))
            return e;
        p += e->bytes;
    }
    return NULL;
}

int
nvvar_get(const u16 *name, const u8 *guid, u32 *attributes, u32 *size
          , void *data)
{
    struct pflash_s flash;
    struct nvvar_store store;
    if (store_open(&flash, &store))
        return NVVAR_STORE_ERROR;
    struct nvvar_entry *e = store_find(&store, name, guid);
    if (!e)
        return NVVAR_NOT_FOUND;
    u32 capacity = *size;
    *size = e->size;
    if (capacity < e->size)
        return NVVAR_TOO_SMALL;
    *attributes = e->attributes;
    memcpy(data, (u8*)e + sizeof(*e) + e->namebytes, e->size);
    return NVVAR_SUCCESS;
}

// Stores a variable; a size of 0 removes it.
int
nvvar_set(const u16 *name, const u8 *guid, u32 attributes, u32 size
          , const void *data)
{
    struct pflash_s flash;
    struct nvvar_store store;
    if (store_open(&flash, &store))
        return NVVAR_STORE_ERROR;
    u32 namebytes = name_bytes(name);
    u32 bytes = sizeof(struct nvvar_entry) + namebytes + size;
    struct nvvar_entry *old = store_find(&store, name, guid);
    u32 freed = old ? old->bytes : 0;
    if (!size && !old)
        return NVVAR_NOT_FOUND;
    if (size && store.used - freed + bytes > STORE_BYTES)
        return NVVAR_STORE_FULL;
    if (old) {
        u8 *p = (u8*)old, *end = (u8*)&store + store.used;
        memmove(p, p + freed, end - (p + freed));
        store.used -= freed;
    }
    if (size) {
        struct nvvar_entry *e = (void*)((u8*)&store + store.used);
        e->bytes = bytes;
        e->namebytes = namebytes;
        e->size = size;
        e->attributes = attributes;
        memcpy(e->guid, guid, 16);
        memcpy((u8*)e + sizeof(*e), name, namebytes);
        memcpy((u8*)e + sizeof(*e) + namebytes, data, size);
        store.used += bytes;
    }
    return store_save(&flash, &store) ? NVVAR_STORE_ERROR : NVVAR_SUCCESS;
}

// An address range the caller may hand over: conventional memory only.
static int
in_conventional(u32 addr, u32 len)
{
    return addr < CONVENTIONAL_TOP && len <= CONVENTIONAL_TOP - addr;
}

static int
nvvar_request(u8 function, u32 eax, u32 ebx, u32 esi)
{
    if (!in_conventional(ebx, BLOCK_BYTES))
        return -1;      // nowhere to answer: the function byte stays
    struct nvvar_block *b = (void*)ebx;
    if (esi != ebx + BLOCK_COMMAND || (b->command & 0xffff) != (eax & 0xffff)
        || b->guidaddr != ebx)
        return NVVAR_INVALID;
    // The name, up to its terminator, within conventional memory.
    u16 name[NVVAR_MAX_NAME];
    int i;
    for (i = 0; ; i++) {
        if (i >= NVVAR_MAX_NAME || !in_conventional(b->name + 2*i, 2))
            return NVVAR_INVALID;
        name[i] = *(u16*)(b->name + 2*i);
        if (!name[i])
            break;
    }
    if (!i || !in_conventional(b->data, b->size))
        return NVVAR_INVALID;
    u8 data[STORE_ROOM];
    if (function == NVVAR_SET) {
        if (b->size > STORE_ROOM)
            return NVVAR_INVALID;   // larger than the whole store
        memcpy(data, (void*)b->data, b->size);
        return nvvar_set(name, b->guid, b->attributes, b->size, data);
    }
    u32 attributes = 0, size = b->size > STORE_ROOM ? STORE_ROOM : b->size;
    int status = nvvar_get(name, b->guid, &attributes, &size, data);
    if (status == NVVAR_SUCCESS || status == NVVAR_TOO_SMALL)
        b->size = size;
    if (status == NVVAR_SUCCESS) {
        b->attributes = attributes;
        memcpy((void*)b->data, data, size);
    }
    return status;
}

// Called from the SMI handler on the command byte NVVAR_SMI_CMD, with the
// registers of the interrupted program: AH the function, EBX the request
// block, ESI its command/status word.
void
nvvar_smi(u32 eax, u32 ebx, u32 esi)
{
    u8 function = eax >> 8;
    if (function != NVVAR_GET && function != NVVAR_SET)
        return;     // not ours: the caller sees its function byte unchanged
    // The flash lies above 1 MiB: make sure A20 lets it through.
    u8 a20 = set_a20(1);
    int status = nvvar_request(function, eax, ebx, esi);
    if (!a20)
        set_a20(0);
    dprintf(1, "nvvar: smi ah=%02x ebx=%08x status=%02x\n", function, ebx, status & 0xff);
    if (status >= 0)
        *(u8*)(ebx + BLOCK_STATUS) = status;
}
