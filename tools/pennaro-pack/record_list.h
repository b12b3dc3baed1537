// Every firmware information record in a file or memory dump, with its
// address and whether its sum is valid.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace pack {

// Addresses are base + offset in the file (a dump of E0000h-FFFFFh is
// listed with base E0000h). Returns 0 after listing, 1 when the file
// cannot be read or a check of a shipped file's Place_Offset fails (its
// FAIL line is listed).
int listRecords(const std::string& path, uint32_t base, std::ostream& out, std::ostream& err);

}  // namespace pack
