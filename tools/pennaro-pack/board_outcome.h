// What a board does with the program's update request once the image
// checks pass, as far as its board file tells: whether the program finds an
// SMI command port through the ACPI tables, and whether the board's
// variable service stores the request. What the board file leaves open (ACPI
// tables in raw memory, the faults of its disk) is named as not checked,
// never guessed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/board_spec.h"

namespace pack {

struct BoardForecast {
  // The variable service: known when the board file settles it.
  std::optional<bool> stores;
  std::string serviceDetail;  // why, for the check's line
  // The outcome once the image checks pass: "would schedule", with the
  // conditions left open, or the program's last message when the request
  // is sure to fail.
  std::string outcome;
  std::vector<std::string> notChecked;  // what the forecast leaves open
};

BoardForecast forecastBoard(const sim::BoardSpec& boardSpec);

}  // namespace pack
