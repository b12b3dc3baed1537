// The image name rule: which names can name the copy of the program's file
// in the root directory.
#include <gtest/gtest.h>

#include <string>

#include "app/image_name.h"

namespace {

ImageNameFault faultOf(const std::string& name) { return imageNameFault(name.data(), name.size()); }

TEST(ImageName, NamesThatNameAPlainFile) {
  for (const std::string name : {"A", "NEWBIOS", "ABCDEFGH", "fw2017", "UPDATE~1", "!#$%&'()", "-@^_`{}~",
                                 "CONX", "NULL", "AUX1", "COM0", "LPT0", "COM10", "COMA", "CLOCK", "CLOCK$$"}) {
    EXPECT_EQ(faultOf(name), ImageNameFault::None) << name;
    EXPECT_TRUE(isImageName(name.data(), name.size())) << name;
  }
}

TEST(ImageName, EmptyOrLongerThanABaseName) {
  EXPECT_EQ(faultOf(""), ImageNameFault::Length);
  EXPECT_EQ(faultOf("ABCDEFGHI"), ImageNameFault::Length);
}

// Every character DOS refuses or gives a meaning in a name, the blank, the
// control characters and every byte above 7Eh.
TEST(ImageName, EveryCharacterOutsideTheShortNameSet) {
  std::string refused = "\\/:*?.<>\"|+;=[], ";
  for (int c = 0x01; c < 0x20; ++c) refused += char(c);
  for (int c = 0x7F; c <= 0xFF; ++c) refused += char(c);
  for (char c : refused) {
    std::string name = std::string("AB") + c + "C";
    EXPECT_EQ(faultOf(name), ImageNameFault::Character) << "byte " << int(static_cast<unsigned char>(c));
  }
  // A NUL inside the given length is a character too.
  EXPECT_EQ(faultOf(std::string("A\0B", 3)), ImageNameFault::Character);
}

TEST(ImageName, DeviceNamesInAnyCase) {
  for (const std::string name : {"CON", "con", "PRN", "Aux", "NUL", "nul", "CLOCK$", "clock$", "Clock$"}) {
    EXPECT_EQ(faultOf(name), ImageNameFault::Device) << name;
  }
  for (char digit = '1'; digit <= '9'; ++digit) {
    for (const std::string prefix : {"COM", "com", "LPT", "Lpt"}) {
      EXPECT_EQ(faultOf(prefix + digit), ImageNameFault::Device) << prefix + digit;
    }
  }
}

}  // namespace
