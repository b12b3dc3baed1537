// A line on the standard output, formatted as printf formats: the line
// writer of BOARDCAP and of the DOS test programs.
#pragma once

// Writes the formatted text and the line end; a text longer than 199
// characters is cut there.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
