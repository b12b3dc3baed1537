// The command tail split into words, as the start-up hands them to main.
// Portable: the host tests run it with a guard behind the array.
#pragma once

namespace dos {

// The PSP's command tail: at most 127 characters (the last 128 bytes of the
// PSP, its length byte first).
const int TailMax = 127;
// argv's slots for the worst tail: 64 one-character words with a blank
// between each two fill all 127 characters; then argv[0] and the null.
const int ArgumentSlots = (TailMax + 1) / 2 + 2;

// Splits tail (NUL-terminated, at most TailMax characters) at blanks and
// tabs, which become NULs; args[0] is program, then the words, then a null.
// args has ArgumentSlots slots. Returns argc.
int splitCommandTail(char* tail, char* program, char** args);

}  // namespace dos
