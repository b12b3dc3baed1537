// The text screen at the end of a run.
#pragma once

namespace screen {

// Every row that holds more than blanks, to the log as "screen AA|text": AA
// the attribute (hex) of its first non-blank character, then the row
// without trailing blanks (the form the DOSBox tests read).
void dump();

}  // namespace screen
