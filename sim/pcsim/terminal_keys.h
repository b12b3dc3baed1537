// Keys typed at the terminal pcsim runs at, for a run without --keys: a
// wait for a key (the pause, a critical error's question) waits for the
// user, as a PC does. The terminal is put into raw mode (no line editing,
// no echo) only while a key is awaited, and restored at once after it, and
// also when a signal ends pcsim during the wait.
#pragma once

#include <optional>

namespace pcsim {

// Whether fd is a terminal keys can be read from.
bool isKeyboard(int fd);

// Waits for one key at the terminal fd: its byte (Enter as '\r'), or
// nullopt when the terminal has no more input or cannot be read.
std::optional<char> readTerminalKey(int fd);

}  // namespace pcsim
