// Reads a file from the first FAT partition of the first hard disk
// (BIOS drive 80h, DOS's drive C:) through the BIOS's own INT 13h, once
// the drives are set up.  FAT12, FAT16 and FAT32; 8.3 names; a path from
// the root such as "\UPDATE.EXE" or "\TOOLS\UPDATE.EXE".
//
// This file may be distributed under the terms of the GNU LGPLv3 license.

#include "biosvar.h" // GET_GLOBAL
#include "bregs.h" // struct bregs
#include "fw/fatfile.h" // fatfile_read
#include "malloc.h" // malloc_tmplow
#include "output.h" // dprintf
#include "stacks.h" // call16_int
#include "string.h" // memcpy
#include "util.h" // call16_int

#define SECTOR          512
#define BOUNCE_SECTORS  16
#define FIRST_HD        0x80
#define ATTR_VOLUME     0x08
#define ATTR_DIRECTORY  0x10

struct fat_volume {
    u32 start;          // first sector of the partition
    u32 fat;            // first sector of the first FAT
    u32 rootdir;        // FAT12/16: first sector of the root directory
    u32 rootsectors;    // FAT12/16: its length
    u32 rootcluster;    // FAT32
    u32 data;           // sector of cluster 2
    u32 clusters;       // count of data clusters
    u8 spc;             // sectors per cluster
    u8 bits;            // 12, 16 or 32
    u8 *bounce;         // BOUNCE_SECTORS in low memory
    struct int13dap_s *dap;
};

struct int13dap_s {
    u8 size;
    u8 reserved;
    u16 count;
    struct segoff_s buf;
    u64 lba;
} PACKED;

static int
disk_read(struct fat_volume *v, u32 lba, u32 count, u8 *dest)
{
    while (count) {
        u32 n = count > BOUNCE_SECTORS ? BOUNCE_SECTORS : count;
        memset(v->dap, 0, sizeof(*v->dap));
        v->dap->size = sizeof(*v->dap);
        v->dap->count = n;
        v->dap->buf = FLATPTR_TO_SEGOFF(v->bounce);
        v->dap->lba = lba;
        struct bregs br;
        memset(&br, 0, sizeof(br));
        br.flags = F_IF;
        br.ah = 0x42;
        br.dl = FIRST_HD;
        br.ds = FLATPTR_TO_SEG(v->dap);
        br.si = FLATPTR_TO_OFFSET(v->dap);
        call16_int(0x13, &br);
        if (br.flags & F_CF) {
            dprintf(1, "fatfile: read of sector %u failed (ah=%02x)\n", lba, br.ah);
            return -1;
        }
        memcpy(dest, v->bounce, n * SECTOR);
        dest += n * SECTOR;
        lba += n;
        count -= n;
    }
    return 0;
}

static u16 le16(const u8 *p) { return p[0] | (p[1] << 8); }
static u32 le32(const u8 *p) { return le16(p) | ((u32)le16(p + 2) << 16); }

static int
is_fat_type(u8 type)
{
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0b
        || type == 0x0c || type == 0x0e;
}

// The partition: the first FAT entry of the MBR, or the whole disk when
// sector 0 is itself a FAT boot sector.
static int
volume_open(struct fat_volume *v)
{
    u8 sec[SECTOR];
    if (disk_read(v, 0, 1, sec))
        return FATFILE_NO_DISK;
    if (sec[510] != 0x55 || sec[511] != 0xaa)
        return FATFILE_NO_FAT;
    v->start = 0;
    int i;
    for (i = 0; i < 4; i++) {
        const u8 *e = sec + 446 + 16*i;
        if (is_fat_type(e[4]) && le32(e + 8)) {
            v->start = le32(e + 8);
            break;
        }
    }
    if (v->start && disk_read(v, v->start, 1, sec))
        return FATFILE_NO_DISK;
    u32 bps = le16(sec + 11), reserved = le16(sec + 14), rootentries = le16(sec + 17);
    u32 total = le16(sec + 19) ? le16(sec + 19) : le32(sec + 32);
    u32 fatsize = le16(sec + 22) ? le16(sec + 22) : le32(sec + 36);
    u8 fats = sec[16];
    v->spc = sec[13];
    if (bps != SECTOR || !v->spc || (v->spc & (v->spc - 1)) || !reserved
        || !fats || !fatsize || !total)
        return FATFILE_NO_FAT;
    v->fat = v->start + reserved;
    v->rootdir = v->fat + fats * fatsize;
    v->rootsectors = (rootentries * 32 + SECTOR - 1) / SECTOR;
    v->data = v->rootdir + v->rootsectors;
    u32 meta = reserved + fats * fatsize + v->rootsectors;
    if (total <= meta)
        return FATFILE_NO_FAT;
    v->clusters = (total - meta) / v->spc;
    v->bits = v->clusters < 4085 ? 12 : v->clusters < 65525 ? 16 : 32;
    v->rootcluster = v->bits == 32 ? le32(sec + 44) : 0;
    dprintf(3, "fatfile: FAT%d at sector %u, %u clusters\n", v->bits, v->start, v->clusters);
    return FATFILE_OK;
}

// The FAT entry of a cluster; 0 marks the end (or a fault) of a chain.
static u32
next_cluster(struct fat_volume *v, u32 cluster)
{
    u32 offset = v->bits == 12 ? cluster + cluster / 2 : cluster * (v->bits / 8);
    u8 sec[2 * SECTOR];
    if (disk_read(v, v->fat + offset / SECTOR, 2, sec))
        return 0;
    const u8 *p = sec + offset % SECTOR;
    u32 next;
    if (v->bits == 12)
        next = (cluster & 1) ? le16(p) >> 4 : le16(p) & 0xfff;
    else if (v->bits == 16)
        next = le16(p);
    else
        next = le32(p) & 0x0fffffff;
    return next >= 2 && next < v->clusters + 2 ? next : 0;
}

static u32
cluster_sector(struct fat_volume *v, u32 cluster)
{
    return v->data + (cluster - 2) * v->spc;
}

// A path component as the 11 bytes of a directory entry; -1 if it is no
// valid 8.3 name.
static int
name83(const char *s, int len, char *out)
{
    memset(out, ' ', 11);
    int i, pos = 0, dot = 0;
    for (i = 0; i < len; i++) {
        char c = s[i];
        if (c == '.') {
            if (dot || !pos)
                return -1;
            dot = 1;
            pos = 8;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if ((!dot && pos >= 8) || (dot && pos >= 11) || c <= ' ')
            return -1;
        out[pos++] = c;
    }
    return pos ? 0 : -1;
}

// Looks a name up in a directory (cluster 0: the FAT12/16 root).
static int
dir_lookup(struct fat_volume *v, u32 cluster, const char *name
           , u32 *first, u32 *size, u8 *attr)
{
    u8 sec[SECTOR];
    u32 sector = cluster ? cluster_sector(v, cluster) : v->rootdir;
    u32 left = cluster ? v->spc : v->rootsectors;
    u32 guard = v->clusters + 1;
    while (guard--) {
        while (left--) {
            if (disk_read(v, sector++, 1, sec))
                return FATFILE_NO_DISK;
            int i;
            for (i = 0; i < SECTOR; i += 32) {
                const u8 *e = sec + i;
                if (e[0] == 0)
                    return FATFILE_NOT_FOUND;
                if (e[0] == 0xe5 || (e[11] & ATTR_VOLUME) || memcmp(e, name, 11))
                    continue;
                *first = le16(e + 26) | (v->bits == 32 ? (u32)le16(e + 20) << 16 : 0);
                *size = le32(e + 28);
                *attr = e[11];
                return FATFILE_OK;
            }
        }
        if (!cluster || !(cluster = next_cluster(v, cluster)))
            break;
        sector = cluster_sector(v, cluster);
        left = v->spc;
    }
    return FATFILE_NOT_FOUND;
}

// Reads the file a path names into memory from malloc_tmphigh (the caller
// frees it).
int
fatfile_read(const char *path, u8 **data, u32 *size, u32 maxsize)
{
    struct fat_volume v;
    memset(&v, 0, sizeof(v));
    v.bounce = malloc_tmplow(BOUNCE_SECTORS * SECTOR);
    v.dap = malloc_tmplow(sizeof(*v.dap));
    int ret = FATFILE_NO_MEMORY;
    u8 *buf = NULL;
    if (!v.bounce || !v.dap)
        goto done;
    ret = volume_open(&v);
    if (ret)
        goto done;

    u32 cluster = v.rootcluster, bytes = 0;
    u8 attr = ATTR_DIRECTORY;
    const char *p = path;
    while (*p) {
        if (*p != '\\' || !(attr & ATTR_DIRECTORY)) {
            ret = FATFILE_NOT_FOUND;
            goto done;
        }
        const char *part = ++p;
        while (*p && *p != '\\')
            p++;
        char name[11];
        if (name83(part, p - part, name)) {
            ret = FATFILE_NOT_FOUND;
            goto done;
        }
        ret = dir_lookup(&v, cluster, name, &cluster, &bytes, &attr);
        if (ret)
            goto done;
    }
    if (attr & (ATTR_DIRECTORY | ATTR_VOLUME)) {
        ret = FATFILE_NOT_FOUND;
        goto done;
    }
    if (bytes > maxsize) {
        ret = FATFILE_TOO_LARGE;
        goto done;
    }
    u32 clusterbytes = v.spc * SECTOR;
    buf = malloc_tmphigh(ALIGN(bytes, clusterbytes) + clusterbytes);
    if (!buf) {
        ret = FATFILE_NO_MEMORY;
        goto done;
    }
    u32 got = 0;
    while (got < bytes) {
        if (cluster < 2 || disk_read(&v, cluster_sector(&v, cluster), v.spc, buf + got)) {
            ret = FATFILE_NO_DISK;     // a chain shorter than the file
            goto done;
        }
        got += clusterbytes;
        if (got < bytes)
            cluster = next_cluster(&v, cluster);
    }
    *data = buf;
    *size = bytes;
    buf = NULL;
    ret = FATFILE_OK;
done:
    free(buf);
    free(v.bounce);
    free(v.dap);
    return ret;
}
