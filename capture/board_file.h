// The capture's board file: a board description in the form pcsim and the
// host tools read (sim/board_toml.h), naming the raw files beside it. It
// holds no [smi] table: a capture cannot see how the firmware's SMI
// handler answers, so the replay chooses that.
#pragma once

#include "capture/capture_folder.h"
#include "capture/machine_capture.h"

// Writes the board file as name into the folder; false when it could not
// be written whole.
bool writeBoardFile(CaptureFolder& folder, const MachineCapture& capture, const char* name);
