// The path the update request names: the program's own file when it lies in
// a root directory, else a copy of it in the root directory under the image
// name from the Place_Offset record.
#pragma once

#include <stdint.h>

#include "app/place_offset.h"
#include "text/string.h"

// The program path holds at most this many characters (a 50-byte buffer).
const int16_t ProgramPathMax = 49;

// The open path: the program path without its drive ("C:\T\U.EXE" -> "\T\U.EXE").
String openPathOf(String programPath);
// The drive letter the program path begins with, in upper case ('C' for
// "c:\T\U.EXE"), or 0 when it names no drive.
char driveOf(const String& programPath);

// Where the request points, derived from the program path and the record.
struct RequestPlan {
  String requestPath;  // "\NAME.EXT", no drive
  bool copyNeeded;     // the program is not in a root directory, its name holds "~", or the
                       // firmware would not read its name (the image name rule)
  String copyPath;     // "\" + image name + ".exe" when a copy is made
};

// The image name: ImageName up to its first NUL, cut to 8 characters.
String imageNameOf(const PlaceOffset& record);
RequestPlan planRequest(String programPath, const String& openPath, const PlaceOffset& record);
