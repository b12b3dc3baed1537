// INT 21h.
#include "sim/pcsim/dos.h"

#include <cctype>
#include <cstdio>


namespace pcsim {

namespace {
std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

const uint8_t DosMajor = 6, DosMinor = 22;  // as MS-DOS 6.22 reports itself
const uint32_t TickCount = 0x46C;           // BIOS data area: timer ticks since midnight
}  // namespace

Dos::Dos(Session& s, Bios& bios)
    : s_(s),
      bios_(bios),
      memory_(s, FirstMcb),
      drives_(s.options.drives, s.options.currentDrive, s.board.desc().dos.devices),
      critical_(s, bios),
      devices_(s, bios, critical_),
      files_(s, drives_, devices_, critical_) {}

std::string Dos::path() const {
  return s_.readAsciiz(Session::linear(uint16_t(s_.reg(UC_X86_REG_DS)), uint16_t(s_.reg(UC_X86_REG_DX))));
}

void Dos::int21(bool again) {  // again: the same call, after a key press or a handler
  if (!again) ++s_.dosCalls;
  const uint8_t function = uint8_t(s_.reg(UC_X86_REG_AX) >> 8);
  // BREAK=ON: DOS looks for Ctrl-Break at the start of every call but the end.
  if (!again && function != 0x4C && function != 0x00 && critical_.breakAtCall()) return;
  const uint32_t ax = s_.reg(UC_X86_REG_AX), bx = s_.reg(UC_X86_REG_BX) & 0xFFFF, cx = s_.reg(UC_X86_REG_CX) & 0xFFFF,
                 dx = s_.reg(UC_X86_REG_DX) & 0xFFFF;
  const uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  const uint32_t dsdx = Session::linear(uint16_t(s_.reg(UC_X86_REG_DS)), uint16_t(dx));
  uint16_t error = 0, handle = 0, done = 0, largest = 0;
  switch (ah) {
    case 0x00:  // terminate
      s_.exit(0);
      return;
    case 0x09: {  // $-terminated string to standard output (handle 1, wherever it leads)
      std::string text;
      for (uint32_t i = 0; i < 0x10000; ++i) {
        char c = char(s_.read8(dsdx + i));
        if (c == '$') break;
        text += c;
      }
      files_.writeBytes(1, text, done, error, dsdx);
      if (s_.callWaits()) return;  // a critical error waits for its answer
      s_.setReg(UC_X86_REG_AL, '$');
      return;
    }
    case 0x25:  // set the vector AL to DS:DX
      s_.write16(uint32_t(al) * 4, uint16_t(dx));
      s_.write16(uint32_t(al) * 4 + 2, uint16_t(s_.reg(UC_X86_REG_DS)));
      return;
    case 0x35:  // the vector AL in ES:BX
      s_.setReg(UC_X86_REG_BX, s_.read16(uint32_t(al) * 4));
      s_.setReg(UC_X86_REG_ES, s_.read16(uint32_t(al) * 4 + 2));
      return;
    case 0x0D:  // disk reset: DOS's buffers, and with them a write-behind cache, reach the disk
      files_.writeBack();
      return;
    case 0x5A: {  // create a file of a new name in the directory DS:DX ("\"); the name follows it there
      std::string directory = path();
      if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory += '\\';
      // MS-DOS makes the name of hexadecimal digits from the clock; the next
      // free one is taken.
      uint32_t ticks = uint32_t(s_.read16(TickCount)) | uint32_t(s_.read16(TickCount + 2)) << 16;
      for (int tries = 0; tries < 0x100; ++tries, ++ticks) {
        char name[9];
        std::snprintf(name, sizeof name, "%08X", ticks);
        Resolved r;
        uint16_t ignored = 0;
        if (drives_.resolve(directory + name, false, r, ignored)) continue;  // taken
        if (!files_.create(directory + name, handle, error)) return s_.dosError(error);
        uint32_t at = dsdx + uint32_t(path().size());
        if (path().empty() || (path().back() != '\\' && path().back() != '/')) s_.write8(at++, '\\');
        for (size_t i = 0; i <= 8; ++i) s_.write8(at + uint32_t(i), uint8_t(name[i]));
        s_.setReg(UC_X86_REG_AX, handle);
        return s_.dosOk();
      }
      return s_.dosError(ErrAccessDenied);
    }
    case 0x68:  // commit the file of handle BX
      if (files_.commit(uint16_t(bx), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x33:  // AL=00h/01h: the break flag (BREAK=ON, as a set value is ignored); AL=05h: boot drive
      if (al == 0x00) return s_.setReg(UC_X86_REG_DL, 1);
      if (al == 0x01) return;
      if (al == 0x05) return s_.setReg(UC_X86_REG_DL, uint32_t(s_.options.bootDrive - 'A' + 1));  // 1 for A:
      return s_.fail("INT 21h AH=33h AL=" + hex2(al) + "h is not served");
    case 0x19:  // current drive: AL, 0 for A:
      s_.setReg(UC_X86_REG_AL, uint32_t(drives_.current() - 'A'));
      return;
    case 0x30:  // version: AL major, AH minor
      s_.setReg(UC_X86_REG_AX, uint32_t(DosMinor << 8 | DosMajor));
      s_.setReg(UC_X86_REG_BX, 0);
      s_.setReg(UC_X86_REG_CX, 0);
      return;
    case 0x3C:  // create
      if (files_.create(path(), handle, error)) {
        s_.setReg(UC_X86_REG_AX, handle);
        s_.dosOk();
      } else {
        s_.dosError(error);
      }
      return;
    case 0x3D:  // open: AL access mode
      if (files_.open(path(), al, handle, error)) {
        s_.setReg(UC_X86_REG_AX, handle);
        s_.dosOk();
      } else {
        s_.dosError(error);
      }
      return;
    case 0x3E:  // close
      if (files_.close(uint16_t(bx), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x3F:  // read CX bytes to DS:DX
      if (files_.read(uint16_t(bx), dsdx, uint16_t(cx), done, error)) {
        s_.setReg(UC_X86_REG_AX, done);
        s_.dosOk();
      } else if (!s_.callWaits()) {
        s_.dosError(error);
      }
      return;
    case 0x40:  // write CX bytes from DS:DX
      if (files_.write(uint16_t(bx), dsdx, uint16_t(cx), done, error)) {
        s_.setReg(UC_X86_REG_AX, done);
        s_.dosOk();
      } else if (!s_.callWaits()) {
        s_.dosError(error);
      }
      return;
    case 0x39:  // make directory DS:DX
      if (files_.makeFolder(path(), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x3A:  // remove directory DS:DX
      if (files_.removeFolder(path(), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x41:  // delete
      if (files_.remove(path(), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x42: {  // seek: AL origin, CX:DX offset; DX:AX new position
      uint32_t position = 0;
      if (files_.seek(uint16_t(bx), al, int32_t(cx << 16 | dx), position, error)) {
        s_.setReg(UC_X86_REG_AX, position & 0xFFFF);
        s_.setReg(UC_X86_REG_DX, position >> 16);
        s_.dosOk();
      } else {
        s_.dosError(error);
      }
      return;
    }
    case 0x44: {  // IOCTL; AL=00h: device information of handle BX in DX
      if (al != 0) return s_.fail("INT 21h AH=44h AL=" + hex2(al) + "h is not served");
      uint16_t info = 0;
      if (files_.deviceInfo(uint16_t(bx), info, error)) {
        s_.setReg(UC_X86_REG_DX, info);
        s_.setReg(UC_X86_REG_AX, info);
        s_.dosOk();
      } else {
        s_.dosError(error);
      }
      return;
    }
    case 0x45:  // duplicate handle BX: AX
      if (files_.duplicate(uint16_t(bx), handle, error)) {
        s_.setReg(UC_X86_REG_AX, handle);
        s_.dosOk();
      } else {
        s_.dosError(error);
      }
      return;
    case 0x46:  // force handle CX to be a duplicate of BX
      if (files_.forceDuplicate(uint16_t(bx), uint16_t(cx), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x48: {  // allocate BX paragraphs
      uint16_t seg = memory_.allocate(uint16_t(bx), psp_, error, largest);
      if (seg) {
        s_.setReg(UC_X86_REG_AX, seg);
        s_.dosOk();
      } else {
        s_.setReg(UC_X86_REG_BX, largest);
        s_.dosError(error);
      }
      return;
    }
    case 0x49:  // free the block at ES
      if (memory_.release(uint16_t(s_.reg(UC_X86_REG_ES)), error)) s_.dosOk();
      else s_.dosError(error);
      return;
    case 0x4A:  // resize the block at ES to BX paragraphs
      if (memory_.resize(uint16_t(s_.reg(UC_X86_REG_ES)), uint16_t(bx), error, largest)) {
        s_.dosOk();
      } else {
        s_.setReg(UC_X86_REG_BX, largest);
        s_.dosError(error);
      }
      return;
    case 0x4B:
      if (al != 0) return s_.fail("INT 21h AH=4Bh AL=" + hex2(al) + "h is not served");
      exec();
      return;
    case 0x4C:  // end with AL
      s_.exit(al);
      return;
    case 0x4D:  // return code of the last child
      s_.setReg(UC_X86_REG_AX, childReturn_);
      s_.dosOk();
      return;
    case 0x56:  // rename DS:DX to ES:DI
      if (files_.rename(path(), s_.readAsciiz(Session::linear(uint16_t(s_.reg(UC_X86_REG_ES)),
                                                              uint16_t(s_.reg(UC_X86_REG_DI)))),
                        error))
        s_.dosOk();
      else
        s_.dosError(error);
      return;
    default:
      s_.fail("INT 21h AH=" + hex2(ah) + "h is not served");
  }
}

// INT 2Fh, the multiplex interrupt: only a write-behind disk cache answers,
// at its installation check (AX=4A10h BX=0000h: AX=BABEh) and its
// write-back (BX=0001h). Everything else finds nobody and comes back
// unchanged, as on a DOS without resident programs.
void Dos::int2f() {
  const uint32_t ax = s_.reg(UC_X86_REG_AX) & 0xFFFF, bx = s_.reg(UC_X86_REG_BX) & 0xFFFF;
  if (ax != 0x4A10 || !files_.writeBehind()) return;
  if (bx == 0x0000) s_.setReg(UC_X86_REG_AX, 0xBABE);
  else if (bx == 0x0001) files_.writeBack();
}

// EXEC, as far as the command interpreter's "pause" goes: the message on
// standard output, a key, the line end.
void Dos::exec() {
  std::string program = path();
  uint32_t block = Session::linear(uint16_t(s_.reg(UC_X86_REG_ES)), uint16_t(s_.reg(UC_X86_REG_BX)));
  uint32_t tailAt = Session::linear(s_.read16(block + 4), s_.read16(block + 2));
  std::string tail;
  uint8_t length = s_.read8(tailAt);
  for (uint8_t i = 0; i < length; ++i) tail += char(s_.read8(tailAt + 1 + i));
  if (upper(program) == Comspec && upper(trimmed(tail)) == "/C PAUSE") {
    if (!pausePrompted_) s_.programHandlersAtPause = critical_.programHandles(0x23) || critical_.programHandles(0x24);
    uint16_t done = 0, error = 0;  // the child's standard output is the program's
    if (!pausePrompted_) files_.writeBytes(1, "Press any key to continue . . .", done, error);
    pausePrompted_ = true;
    if (!s_.key(true, "\"pause\"")) return;  // back here once the key is in the buffer
    pausePrompted_ = false;
    files_.writeBytes(1, "\r\n", done, error);
    childReturn_ = 0;  // normal termination, code 0
    s_.setReg(UC_X86_REG_AX, 0);
    s_.dosOk();
    return;
  }
  Resolved found;
  uint16_t dosError = 0;
  if (!drives_.resolve(program, false, found, dosError) && upper(program) != Comspec) {
    s_.dosError(dosError);
    return;
  }
  s_.fail("EXEC of \"" + program + "\" with \"" + trimmed(tail) + "\" is not served");
}

}  // namespace pcsim
