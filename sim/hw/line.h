// A wire between two devices: one drives it, the board connects what
// listens (an interrupt request to the interrupt controller's input, a
// gate's output to the A20 logic). The listener hears every change of
// level; a line nobody connected goes nowhere.
#pragma once

#include <functional>
#include <utility>

namespace sim {

class Line {
 public:
  void connect(std::function<void(bool level)> listener) {
    listener_ = std::move(listener);
    if (listener_) listener_(level_);
  }
  void set(bool level) {
    if (level == level_) return;
    level_ = level;
    if (listener_) listener_(level_);
  }
  // An edge for an edge-triggered input: up and down again.
  void pulse() {
    set(true);
    set(false);
  }
  bool level() const { return level_; }

 private:
  bool level_ = false;
  std::function<void(bool)> listener_;
};

}  // namespace sim
