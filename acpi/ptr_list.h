// An ordered list of untyped pointers between two sentinel nodes. The list
// owns its nodes, not the values: whoever stores a value releases it.
#pragma once

#include <stdint.h>

class PtrList {
 public:
  PtrList();   // empty, count 0
  ~PtrList();  // clear(); the values are left alone

  PtrList(const PtrList&) = delete;  // the sentinels point at each other inside the object
  PtrList& operator=(const PtrList&) = delete;

  // Appends value before the tail sentinel. False when no node can be
  // allocated, or when the 16-bit count is full.
  bool append(void* value);
  // The value at index, counted from the head; null when index is not
  // between 0 and count - 1.
  void* at(int16_t index) const;
  int16_t count() const { return nodeCount; }
  // Releases every node between the sentinels, front to back; count 0.
  void clear();

 private:
  struct Node {
    Node* next;
    Node* previous;
    void* value;
  };

  Node* head;  // always &headNode
  Node* tail;  // always &tailNode
  Node headNode;
  Node tailNode;
  int16_t nodeCount;
  // The node at returned last: callers step through the list in order,
  // and each step then costs one link instead of a walk from the head.
  mutable Node* cursorNode;
  mutable int16_t cursorIndex;
};
