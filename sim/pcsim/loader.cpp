// MZ loader, PSP and environment.
#include "sim/pcsim/loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pcsim {

namespace {
const uint32_t PspParas = 0x10;        // 256 bytes
const uint32_t MaxTail = 126;          // command tail characters before the CR
const uint32_t TicksAtNoon = 786522;  // the first tick at or after noon

void setUpBiosArea(Session& s) {
  installBiosHandlers(s);
  s.write16(0x410, 0x0021);  // equipment: 80x25 colour, coprocessor... as most 386 boards report
  s.write16(0x413, 640);     // conventional memory in KB
  s.write8(0x449, 0x03);     // video mode
  s.write16(0x44A, 80);      // columns
  s.write16(0x44C, 4000);    // bytes per page
  s.write16(0x44E, 0);       // offset of the active page in text memory
  s.write16(0x463, 0x3D4);   // CRT controller port
  s.write8(0x484, 24);       // rows - 1
  s.write16(0x472, 0x0000);  // reset flag: a cold start came before
  // Timer ticks since midnight, as the BIOS took them from the CMOS clock
  // (12:00:00) at start: 43200 s at 1193182 / 65536 ticks per second, rounded up.
  s.write16(0x46C, uint16_t(TicksAtNoon));
  s.write16(0x46E, uint16_t(TicksAtNoon >> 16));
}

void writePsp(Session& s, uint16_t psp, uint16_t end, uint16_t parent, uint16_t env, const std::string& tail) {
  uint32_t a = uint32_t(psp) * 16;
  for (uint32_t i = 0; i < 256; ++i) s.write8(a + i, 0);
  s.write8(a + 0x00, 0xCD);  // INT 20h
  s.write8(a + 0x01, 0x20);
  s.write16(a + 0x02, end);  // first segment behind the program's memory
  s.write16(a + 0x16, parent);
  const uint8_t jft[20] = {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 20; ++i) s.write8(a + 0x18 + i, jft[i]);
  s.write16(a + 0x2C, env);
  s.write16(a + 0x32, 20);  // handle table size
  s.write16(a + 0x34, 0x18);
  s.write16(a + 0x36, psp);
  s.write8(a + 0x50, 0xCD);  // INT 21h; RETF
  s.write8(a + 0x51, 0x21);
  s.write8(a + 0x52, 0xCB);
  for (uint32_t fcb : {0x5Cu, 0x6Cu})
    for (uint32_t i = 1; i < 12; ++i) s.write8(a + fcb + i, ' ');
  s.write8(a + 0x80, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) s.write8(a + 0x81 + uint32_t(i), uint8_t(tail[i]));
  s.write8(a + 0x81 + uint32_t(tail.size()), 0x0D);
}
}  // namespace

uint32_t MzHeader::imageSize() const {
  uint32_t bytes = uint32_t(pages) * 512 - (lastPageBytes ? 512 - lastPageBytes : 0);
  uint32_t header = uint32_t(headerParas) * 16;
  return bytes > header ? bytes - header : 0;
}

bool parseMz(const std::vector<uint8_t>& f, MzHeader& h, std::string& error) {
  if (f.size() < 28 || !((f[0] == 'M' && f[1] == 'Z') || (f[0] == 'Z' && f[1] == 'M'))) {
    error = "not an MZ executable";
    return false;
  }
  uint16_t* fields[] = {&h.lastPageBytes, &h.pages, &h.relocations, &h.headerParas, &h.minAlloc, &h.maxAlloc,
                        &h.ss, &h.sp, &h.checksum, &h.ip, &h.cs, &h.relocationTable};
  for (size_t i = 0; i < 12; ++i) *fields[i] = uint16_t(f[2 + 2 * i] | f[3 + 2 * i] << 8);
  uint32_t header = uint32_t(h.headerParas) * 16;
  if (header + h.imageSize() > f.size() || uint32_t(h.relocationTable) + 4u * h.relocations > f.size()) {
    error = "the MZ header describes more than the file holds";
    return false;
  }
  return true;
}

bool loadProgram(Session& s, Dos& dos, const std::vector<uint8_t>& file, const std::string& dosPath,
                 const std::vector<std::string>& args, StartState& st, std::string& error) {
  MzHeader h;
  if (!parseMz(file, h, error)) return false;
  setUpBiosArea(s);
  dos.critical().installVectors();
  // The command interpreter's PSP: the parent of the program.
  writePsp(s, ParentPsp, FirstMcb, ParentPsp, 0, "");

  std::string fullPath;
  for (char c : dosPath) fullPath += char(std::toupper(static_cast<unsigned char>(c)));
  std::vector<uint8_t> env;
  for (std::string var : {std::string("COMSPEC=") + Comspec, std::string("PATH=C:\\")}) {
    env.insert(env.end(), var.begin(), var.end());
    env.push_back(0);
  }
  env.push_back(0);  // end of the variables
  env.push_back(1);  // one more string follows: the program's path
  env.push_back(0);
  env.insert(env.end(), fullPath.begin(), fullPath.end());
  env.push_back(0);

  uint16_t err = 0, largest = 0;
  uint16_t envSeg = dos.memory().allocate(uint16_t((env.size() + 15) / 16), ParentPsp, err, largest);
  if (!envSeg) {
    error = "no memory for the environment";
    return false;
  }
  for (size_t i = 0; i < env.size(); ++i) s.write8(uint32_t(envSeg) * 16 + uint32_t(i), env[i]);

  uint32_t imageParas = (h.imageSize() + 15) / 16;
  uint32_t need = PspParas + imageParas + h.minAlloc;
  uint32_t want = std::min<uint32_t>(0xFFFF, PspParas + imageParas + h.maxAlloc);
  dos.memory().allocate(0xFFFF, 0, err, largest);  // asks for the impossible to learn the largest block
  if (largest < need) {
    error = "not enough memory to load the program: " + std::to_string(need) + " paragraphs needed, " +
            std::to_string(largest) + " free";
    return false;
  }
  uint16_t size = uint16_t(std::min<uint32_t>(want, largest));
  uint16_t psp = dos.memory().allocate(size, 0, err, largest);
  dos.memory().setOwner(psp, psp);
  dos.memory().setOwner(envSeg, psp);
  dos.setPsp(psp);

  std::string tail;
  for (const std::string& a : args) tail += " " + a;
  if (tail.size() > MaxTail) {
    error = "the command tail is longer than 126 characters";
    return false;
  }
  writePsp(s, psp, uint16_t(psp + size), ParentPsp, envSeg, tail);

  const uint16_t loadSeg = uint16_t(psp + PspParas);
  const uint32_t from = uint32_t(h.headerParas) * 16;
  for (uint32_t i = 0; i < h.imageSize(); ++i) s.write8(uint32_t(loadSeg) * 16 + i, file[from + i]);
  for (uint16_t r = 0; r < h.relocations; ++r) {
    size_t at = h.relocationTable + 4u * r;
    uint16_t off = uint16_t(file[at] | file[at + 1] << 8), seg = uint16_t(file[at + 2] | file[at + 3] << 8);
    uint32_t where = Session::linear(uint16_t(loadSeg + seg), off);
    s.write16(where, uint16_t(s.read16(where) + loadSeg));
  }
  st = StartState{};
  st.cs = uint16_t(loadSeg + h.cs);
  st.ip = h.ip;
  st.ss = uint16_t(loadSeg + h.ss);
  st.sp = h.sp;
  st.ds = st.es = psp;
  st.cx = 0x00FF;  // as DOS leaves them
  st.dx = psp;
  st.si = h.ip;
  st.di = h.sp;
  st.bp = 0x091C;
  return true;
}

}  // namespace pcsim
