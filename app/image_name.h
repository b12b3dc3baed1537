// The image name from the Place_Offset record names the copy of the program's
// file in the root directory ("\" NAME ".exe"), and the firmware's update
// facility opens that file through its own FAT reader. One rule decides
// which names can do that; the program and pennaro-pack both apply it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A DOS base name has at most 8 characters.
const size_t ImageNameMax = 8;

// What keeps a name from being an image name.
enum class ImageNameFault : uint8_t {
  None,       // an image name
  Length,     // empty, or longer than 8 characters
  Character,  // a character other than a letter, a digit or ! # $ % & ' ( ) - @ ^ _ ` { } ~
  Device,     // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 or CLOCK$, in any case
};

// The length bytes at name must be 1 to 8 characters that DOS takes in a
// short name and a FAT reader can be expected to read, and not the name of
// a DOS character device: DOS sends a file of such a name to the device,
// whatever its extension, and the request would then name a file that does
// not exist.
ImageNameFault imageNameFault(const char* name, size_t length);
inline bool isImageName(const char* name, size_t length) {
  return imageNameFault(name, length) == ImageNameFault::None;
}
