#include "board_outcome.h"

#include <cstdio>

#include "app/messages.h"

namespace pack {
namespace {

const uint64_t RomBase = 0xE0000;  // the program searches the root pointer in E0000h-FFFFFh
const uint64_t RomEnd = 0x100000;
const uint8_t BusyStatus = 0x87;   // the program asks once more, then gives up

// A message of the program without the line end it writes to the console.
std::string messageText(const char* message) {
  std::string s = message;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string hexByte(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02Xh", v & 0xFF);
  return s;
}

// How the handler answers a set request; none when it stores the request.
std::optional<std::string> handlerRefusal(const sim::BoardSpec& boardSpec, bool& storesNothing) {
  storesNothing = false;
  switch (boardSpec.smiBehaviour) {
    case sim::SmiBehaviour::Store:
    case sim::SmiBehaviour::BusyOnce:
      return std::nullopt;
    case sim::SmiBehaviour::Ignore:
      return "smi.handler \"ignore\": the request goes unanswered (its function byte 03h stays as the status)";
    case sim::SmiBehaviour::Busy:
      return "smi.handler \"busy\": every request is answered busy (87h); the program asks twice";
    case sim::SmiBehaviour::Status:
      if (boardSpec.smiStatus == 0) {
        storesNothing = true;
        return "smi.handler \"status\" answers success (00h) without storing the request: the restart finds none";
      }
      return "smi.handler \"status\" answers " + hexByte(boardSpec.smiStatus) +
             (boardSpec.smiStatus == BusyStatus ? " (busy) to every request; the program asks twice" : " to every request");
  }
  return std::nullopt;
}

}  // namespace

BoardForecast forecastBoard(const sim::BoardSpec& boardSpec) {
  BoardForecast f;
  // A raw region in the ROM area may hold a root pointer that the program's
  // ascending search meets before the generated one (or the only one).
  bool rawRom = false;
  for (const sim::RawRegion& r : boardSpec.memory)
    rawRom = rawRom || (r.address < RomEnd && uint64_t(r.address) + r.bytes.size() > RomBase);

  bool storesNothing = false;
  std::optional<std::string> refusal = handlerRefusal(boardSpec, storesNothing);
  if (refusal) {
    // Whatever port the program finds, the handler behind it does not store.
    f.stores = false;
    f.serviceDetail = *refusal;
  } else if (rawRom) {
    f.notChecked.push_back("the ACPI tables: the [[memory]] regions in E0000h-FFFFFh may hold the root pointer "
                           "the program finds, and with it the SMI command port");
  } else if (!boardSpec.acpi) {
    f.stores = false;
    f.serviceDetail = "no ACPI tables ([acpi]): the program finds no root pointer and so no SMI command port";
  } else if (boardSpec.acpi->smiCmd == 0) {
    f.stores = false;
    f.serviceDetail = "the FADT's SMI_CMD is 0 (acpi.smi_cmd): the program has no port to raise the SMI on";
  } else {
    f.stores = true;
    char port[8];
    std::snprintf(port, sizeof port, boardSpec.acpi->smiCmd > 0xFF ? "%04Xh" : "%02Xh", boardSpec.acpi->smiCmd);
    f.serviceDetail = std::string("SMI_CMD ") + port +
                      (boardSpec.smiBehaviour == sim::SmiBehaviour::BusyOnce
                           ? " from the FADT; the handler answers busy (87h) once, then stores the request"
                           : " from the FADT; the handler stores the request");
  }
  const sim::DiskFaults& d = boardSpec.disk;
  const bool diskOpen = d.freeBytes || d.readErrorAt || !d.readOnly.empty();
  if (diskOpen)
    f.notChecked.push_back("the disk's faults ([disk] free_bytes, read_error_at, read_only): whether the program "
                           "reads its file and writes its copy");

  const std::string diskSpares = "the board's disk faults ([disk]) spare the program's file and its copy";
  if (f.stores == false) {
    f.outcome = storesNothing ? messageText(MsgSetVariableDone) + ", but the request is not stored: no update at the restart"
                              : messageText(MsgSetVariableFail);
    if (diskOpen) f.outcome += " (if " + diskSpares + ")";
  } else if (f.stores == true) {
    f.outcome = diskOpen ? "would schedule, if " + diskSpares : "would schedule";
  } else {
    f.outcome = "would schedule, if the board's variable service stores the request";
    if (diskOpen) f.outcome += " and " + diskSpares;
  }
  return f;
}

}  // namespace pack
