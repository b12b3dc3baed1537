// The processor, memory and process side: linear addresses read back
// through flat memory in big real mode, the interrupt flag, ports, the
// arguments, the program's memory block and heap, and "pause".
#include "arguments.h"
#include "cstd.h"
#include "intcall.h"
#include "platform/platform.h"
#include "runtime.h"
#include "selftest.h"
#include "text/say.h"
#include "x86.h"

namespace selftest {

namespace {

// Null, a 16-bit code segment and the flat 4 GB data segment at selector 10h.
const uint8_t GdtTemplate[24] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x9A, 0x00, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0xCF, 0x00,
};

struct __attribute__((packed)) Gdtr {
  uint16_t limit;
  uint32_t base;
};

const uint32_t HighAddress = 0x800000;  // 8 MB: above DOS, below DOSBox's 16 MB
const uint16_t CmosIndex = 0x70;        // RTC/CMOS index port
const uint16_t CmosData = 0x71;
const uint16_t PciAddress = 0xCF8;      // configuration mechanism #1
const uint16_t PciData = 0xCFC;

volatile uint32_t global = 0x11223344;

void bigRealMode() {
  uint8_t gdt[24];
  memcpy(gdt, GdtTemplate, sizeof gdt);
  Gdtr gdtr{0x17, plat::linearAddress(gdt)};
  plat::enterBigRealMode(&gdtr);
}

bool idFlagToggles() {  // CPUID is there when EFLAGS bit 21 can be changed
  uint32_t before = x86::pushfl();
  x86::popfl(before ^ 0x200000);
  uint32_t after = x86::pushfl();
  x86::popfl(before);
  return ((before ^ after) & 0x200000) != 0;
}

}  // namespace

bool argumentsGroup(int argc, char** argv) {
  Group g("arguments");
  size_t n = strlen(argv[0]);
  g.check(argc == 3 || (argc == 4 && strcmp(argv[3], "/K") == 0), "argc %d", argc);
  g.check(strncmp(argv[0], "C:\\", 3) == 0 && n > 12 && strcmp(argv[0] + n - 12, "\\DOSTEST.EXE") == 0,
          "argv[0] \"%s\"", argv[0]);
  g.check(argc > 2 && strcmp(argv[1], "alpha") == 0 && strcmp(argv[2], "/B") == 0, "argv[1], argv[2]");
  g.check(argv[argc] == nullptr, "argv[argc]");

  // The worst tail the start-up meets (a parent's EXEC may pass all 127
  // characters): 64 one-character words, split by the start-up's own code
  // into an array of its size, with a guard behind it.
  char tail[dos::TailMax + 1];
  for (int i = 0; i < dos::TailMax; ++i) tail[i] = i % 2 ? ' ' : 'w';
  tail[dos::TailMax] = 0;
  static char guardText[] = "guard";
  struct {
    char* args[dos::ArgumentSlots];
    char* guard;
  } slots;
  slots.guard = guardText;
  int words = dos::splitCommandTail(tail, argv[0], slots.args);
  g.check(words == 65 && words < dos::ArgumentSlots, "127-byte tail: argc %d", words);
  bool intact = words < dos::ArgumentSlots && slots.args[words] == nullptr;
  for (int i = 1; i < words && i < dos::ArgumentSlots; ++i) intact = intact && strcmp(slots.args[i], "w") == 0;
  g.check(intact, "127-byte tail: the 64 words and the null");
  g.check(slots.guard == guardText, "127-byte tail: nothing written behind the array");
  return g.report();
}

bool linearGroup() {
  Group g("linear");
  if (!g.check(!plat::protectedMode(), "a V86 monitor runs: no big real mode")) return g.report();
  bigRealMode();
  uint32_t local = 0xCAFEF00D;
  g.check(plat::linearAddress(const_cast<uint32_t*>(&global)) == uint32_t{x86::getds()} * 16 +
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&global)), "DS * 16 + offset");
  g.check(plat::flatRead32(plat::linearAddress(const_cast<uint32_t*>(&global))) == 0x11223344,
          "a global read back flat");
  g.check(plat::flatRead16(plat::linearAddress(&local) + 1) == 0xFEF0, "a local read back flat");
  plat::flatWrite8(plat::linearAddress(const_cast<uint32_t*>(&global)), 0x55);
  g.check(global == 0x11223355, "a global written flat: %08lX", static_cast<unsigned long>(global));

  uint32_t saved = plat::flatRead32(HighAddress);
  plat::flatWrite32(HighAddress, 0x04030201);
  plat::flatWrite8(HighAddress + 4, 0x05);
  g.check(plat::flatRead32(HighAddress + 1) == 0x05040302, "odd double word above 1 MB");
  plat::flatWrite16(HighAddress + 1, 0xBBAA);
  g.check(plat::flatRead8(HighAddress + 2) == 0xBB, "word written above 1 MB");
  plat::flatWrite32(HighAddress, saved);
  return g.report();
}

bool processorGroup() {
  Group g("processor");
  uint32_t before = x86::pushfl();
  uint32_t flags = plat::saveFlagsDisableInterrupts();
  g.check(flags == before && (x86::pushfl() & x86::FlagsIf) == 0, "interrupts off");
  plat::restoreFlags(flags);
  g.check((x86::pushfl() & x86::FlagsIf) == (before & x86::FlagsIf), "interrupt flag back");

  plat::outb(CmosIndex, 0x0E);  // a CMOS byte that only the program uses: diagnostic status
  uint8_t savedCmos = plat::inb(CmosData);
  plat::outb(CmosIndex, 0x0E);
  plat::outb(CmosData, 0x5A);
  plat::outb(CmosIndex, 0x0E);
  g.check(plat::inb(CmosData) == 0x5A, "CMOS byte through 8-bit ports");
  plat::outb(CmosIndex, 0x0E);
  plat::outb(CmosData, savedCmos);

  plat::outl(PciAddress, 0x80000000);  // bus 0, device 0, register 0
  uint32_t id = plat::inl(PciData);
  g.check(plat::inw(PciData) == (id & 0xFFFF), "16-bit port read agrees with 32-bit: %08lX",
          static_cast<unsigned long>(id));
  plat::outw(PciAddress + 0, 0);  // the address register takes word writes too
  plat::outl(PciAddress, 0);

  if (idFlagToggles()) {
    uint32_t a, b, c, d;
    plat::cpuid(0, a, b, c, d);
    g.check(b != 0 && c != 0 && d != 0, "CPUID 0 vendor");
  }
  return g.report();
}

bool heapGroup() {
  Group g("heap");
  char* big = new (std::nothrow) char[32768];
  g.check(big != nullptr, "32 KB from the heap");
  char* tooBig = new (std::nothrow) char[60000];
  g.check(tooBig == nullptr, "60000 bytes cannot fit the data segment");
  delete[] big;
  char* a = new (std::nothrow) char[16000];
  char* b = new (std::nothrow) char[16000];
  g.check(a != nullptr && b != nullptr && a != b, "two blocks of 16000");
  delete[] a;
  delete[] b;
  big = new (std::nothrow) char[32768];
  g.check(big != nullptr, "32 KB again after the halves merged");
  memset(big, 0xA5, 32768);
  g.check(big[32767] == static_cast<char>(0xA5), "the whole block is usable");
  delete[] big;
  return g.report();
}

bool memoryGroup() {
  Group g("memory");
  uint16_t psp = dos::pspSegment();
  x86::setgs(static_cast<uint16_t>(psp - 1));  // the memory control block in front of the PSP
  uint16_t owner = x86::rdgs16(1), paragraphs = x86::rdgs16(3);
  uint32_t bytes = uint32_t{paragraphs} * 16;
  g.check(owner == psp, "block owner %04X", owner);
  g.check(paragraphs == x86::getds() + 0x1000 - psp, "block shrunk to code and data: %u paragraphs",
          paragraphs);
  g.check(bytes <= 160 * 1024ul, "block of %lu bytes", static_cast<unsigned long>(bytes));
  say("memory: program block %lu bytes, heap largest free %lu bytes", static_cast<unsigned long>(bytes),
      static_cast<unsigned long>(dos::heapLargestFree()));
  return g.report();
}

bool pauseGroup(bool keyboardKey) {
  Group g("pause");
  if (!keyboardKey) {
    uint16_t ax = plat::pushKeystroke(0x1C0D);  // Enter, for the pause to read
    g.check((ax & 0xFF) == 0, "keystroke stored: AX %04X", ax);
  }
  plat::runPause();
  dos::BiosRegs r;
  dos::initRegs(r);
  r.ah = 0x01;  // BIOS keyboard: is a key waiting? ZF set when not
  intcall(0x16, &r, &r);
  g.check((r.eflags & 0x40) != 0, "the pause took the key");
  return g.report();
}

}  // namespace selftest
