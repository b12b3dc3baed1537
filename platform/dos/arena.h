// A first-fit allocator over one fixed stretch of memory: a chain of blocks,
// each with a 4-byte header holding its size and an in-use bit. Free
// neighbours merge when an allocation walks past them. The DOS heap runs it
// over the data segment between the BSS and the stack.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace rt {

class Arena {
 public:
  // Takes [begin, end); both are rounded inwards to 4 bytes.
  void init(void* begin, void* end);
  void* allocate(size_t bytes);  // null when no free block is large enough
  void release(void* block);     // null is ignored
  size_t freeBytes() const;      // the sum of the free blocks' payloads
  size_t largestFree();          // the largest single allocation possible now

 private:
  uint8_t* begin_ = nullptr;
  uint8_t* end_ = nullptr;
};

}  // namespace rt
