// The platform boundary: everything the core needs from the machine, DOS and
// the console. platform/dos implements it with DOS/BIOS calls and inline
// assembly; platform/host implements it over the simulated board (sim/).
// The core includes this header and "cstd.h" and nothing target-specific.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace plat {

// ---- Console: direct screen output at the cursor, never redirected.
void setTextAttribute(uint8_t attribute);  // 07h light grey, 0Eh yellow
void consoleWrite(const char* text);       // "\n" line feed, "\r" carriage return

// ---- Standard output stream (handle 1): the text, an end of line, a flush.
void stdoutLine(const char* text);

// ---- Process.
[[noreturn]] void exitProcess(uint8_t code);
void runPause();  // the command interpreter's "pause"; its result is not examined

// ---- Files on the current drive. Paths are DOS paths ("\DIR\NAME.EXT").
char currentDrive();  // its letter, upper case: 'C' for C:
// The drive the machine started from, whose files the firmware reads: its
// letter, upper case; C when DOS cannot say (before DOS 4.0).
char bootDrive();
struct File;
enum class Seek : uint8_t { Start, Current, End };
File* openRead(const char* path);  // "rb"; null when it does not open
File* create(const char* path);    // "wb": created, or truncated when present; null on failure
bool seek(File* file, int32_t offset, Seek from);
uint32_t position(File* file);
int readByte(File* file);                                  // 0..255, or -1 at the end or on error
uint32_t read(File* file, void* dst, uint32_t count);      // bytes delivered
// True once a read of the file has failed (DOS refused it, as on a bad
// sector), not merely met the end of the file.
bool readFailed(File* file);
uint32_t write(File* file, const void* src, uint32_t count);  // bytes stored
bool close(File* file);  // releases the file; false when data could not be stored
bool remove(const char* path);
// Creates a new file under a name that DOS makes up in directory ("\"):
// path receives directory and name. Null when none can be created.
File* createTemporary(const char* directory, char* path, size_t size);
// Bytes from buffer to the next 64 KB boundary of physical memory (1 to
// 65536): a DOS kernel splits a disk transfer there. A platform whose
// disks know no such boundary answers 65536.
uint32_t bytesToDmaBoundary(const void* buffer);
// True when the handle leads to a character device (a driver's, such as
// EMMXXXX0), not to a file: whatever is written there is not stored.
bool isDevice(File* file);
// The file's data and its directory entry reach DOS's disk (its buffered
// bytes first); false when DOS refused (before DOS 3.3 it has no commit).
bool commit(File* file);
// DOS's buffers to the disk, and a disk cache's held-back writes after them
// when one answers: what is written reaches the disk before a restart.
void flushDisks();
// Gives the file from the name to; false when to exists already or from
// does not (DOS renames, it never replaces).
bool rename(const char* from, const char* to);
// A new folder (MD: one level, its parent must exist); false when it cannot
// be made or is there already. removeFolder takes an empty one away (RD).
bool makeFolder(const char* path);
bool removeFolder(const char* path);

// ---- Critical errors and Ctrl-Break, while the program works on files.
// Puts the program's handlers in DOS's place: a disk that cannot be read or
// written makes the DOS call fail (the caller sees a failed read or write,
// and DOS asks nothing), and Ctrl-Break is only noted. The process end puts
// DOS's own back, as releaseInterruptHandlers does.
void takeInterruptHandlers();
void releaseInterruptHandlers();
// True once Ctrl-Break was seen while the program's handlers were in place.
bool breakRequested();

// ---- Processor: I/O ports.
uint8_t inb(uint16_t port);
uint16_t inw(uint16_t port);
uint32_t inl(uint16_t port);
void outb(uint16_t port, uint8_t value);
void outw(uint16_t port, uint16_t value);
void outl(uint16_t port, uint32_t value);

// ---- Processor: flags and mode.
uint32_t saveFlagsDisableInterrupts();  // returns the flags as they were
void restoreFlags(uint32_t flags);      // the interrupt flag comes back with them
bool protectedMode();                   // machine status word bit 0 (PE): a V86 monitor runs us

// Loads the 6-byte descriptor-table register image at gdtr, switches CR0.PE
// on, loads FS with selector 10h, switches PE off and loads FS with 0: FS
// keeps base 0 and a 4 GB limit ("big real mode").
void enterBigRealMode(const void* gdtr);

// True when a DOS or BIOS service has run since enterBigRealMode last gave
// FS its flat limit: such a service may have left 64 KB segment limits.
bool flatLimitMayBeLost();

// ---- Processor: model-specific registers and CPUID.
void rdmsr(uint32_t msr, uint32_t& eax, uint32_t& edx);
void wrmsr(uint32_t msr, uint32_t eax, uint32_t edx);
void cpuid(uint32_t leaf, uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint32_t& edx);
// True when the processor has CPUID: the ID flag (EFLAGS bit 21) can be
// changed. A 386 and early 486s have neither.
bool hasCpuid();

// ---- Firmware.
uint16_t pushKeystroke(uint16_t keyCode);  // INT 16h AH=05h; returns AX
// INT 15h AX=2401h, with interrupts off: the BIOS switches A20 on its own
// way. True when it says it did (carry clear, AH 0); a BIOS without the
// function says no.
bool biosEnableA20();
// Segment * 16 + offset of an object of the program's data or stack.
uint32_t linearAddress(const void* object);
// Raises the software SMI: AX, DX = port, EBX and ESI loaded, then OUT DX, AL.
// The handler has finished when this returns.
void softwareSmi(uint16_t port, uint16_t ax, uint32_t ebx, uint32_t esi);
// Stores 1234h in the reset flag at 0040h:0072h and passes control to the
// reset entry FFFFh:0000h. Never returns.
[[noreturn]] void warmRestart();

}  // namespace plat

// ---- Processor: flat physical memory through FS with 32-bit offsets:
// flatRead8/16/32 and flatWrite8/16/32. Each target's flat_access.h holds
// them (found, like cstd.h, on its include path): inline on DOS, so a
// block copy pays no call per byte; over the board on the host.
#include "flat_access.h"
