// The shipped file: the program's executable, the 23-byte Place_Offset
// record directly behind its load image, then the firmware image.
// Place_Offset.Value is the offset of the firmware image in the shipped file.
#pragma once

#include <ostream>
#include <string>

namespace pack {

struct PackOptions {
  std::string exe;     // PENNARO.EXE as built
  std::string image;   // the firmware image
  std::string name;    // Place_Offset.ImageName
  std::string output;  // the shipped file
};

// An image name as the program takes it (app/image_name.h): a DOS base name
// of 1 to 8 characters, not a device. False with a reason otherwise.
bool validImageName(const std::string& name, std::string& error);

// Builds the shipped file and describes it on out; errors go to err. The
// output exists only after success. Returns the exit code, 0 or 1.
int packShippedFile(const PackOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pack
