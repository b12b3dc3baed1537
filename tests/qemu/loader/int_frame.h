// What an interrupt entry (interrupts.S) hands its service: the caller's
// registers as PUSHAD, ES and DS left them, then the IRET frame. The service
// reads and changes them in place; the flags word goes back to the caller.
#pragma once

#include <stdint.h>

struct __attribute__((packed)) IntFrame {
  union {
    struct { uint32_t edi, esi, ebp, esp_, ebx, edx, ecx, eax; };
    struct { uint16_t di, hdi, si, hsi, bp, hbp, sp_, hsp, bx, hbx, dx, hdx, cx, hcx, ax, hax; };
    struct {
      uint8_t dil_[4], sil_[4], bpl_[4], spl_[4];
      uint8_t bl, bh, hbx8_[2], dl, dh, hdx8_[2], cl, ch, hcx8_[2], al, ah, hax8_[2];
    };
  };
  uint16_t es, ds;
  uint16_t ip, cs, flags;
};
static_assert(sizeof(IntFrame) == 42, "IntFrame mirrors PUSHAD, ES, DS and the IRET frame");
static_assert(__builtin_offsetof(IntFrame, ah) == 29, "EAX is the last PUSHAD slot");
static_assert(__builtin_offsetof(IntFrame, ip) == 36, "the IRET frame follows DS");

const uint16_t FlagCarry = 0x0001;
const uint16_t FlagZero = 0x0040;

// The services the entries call.
extern "C" void serveDos(IntFrame* frame);        // INT 21h
extern "C" void serveTerminate(IntFrame* frame);  // INT 20h
extern "C" void serveVideo(IntFrame* frame);      // INT 10h, before the video BIOS
extern "C" void dosEntry();
extern "C" void terminateEntry();
extern "C" void videoEntry();
