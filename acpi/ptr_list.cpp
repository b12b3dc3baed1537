// PtrList: a doubly linked list of pointers between a head and a tail sentinel.
#include "acpi/ptr_list.h"

#include "cstd.h"

namespace {

const int16_t MaxCount = 0x7FFF;  // largest value of the 16-bit signed count

}  // namespace

PtrList::PtrList()
    : head(&headNode), tail(&tailNode), nodeCount(0), cursorNode(nullptr), cursorIndex(0) {
  // Empty: the sentinels point at each other and at themselves outward.
  headNode.next = tail;
  headNode.previous = head;
  headNode.value = nullptr;
  tailNode.next = tail;
  tailNode.previous = head;
  tailNode.value = nullptr;
}

PtrList::~PtrList() { clear(); }

bool PtrList::append(void* value) {
  if (nodeCount == MaxCount) return false;
  Node* node = new (std::nothrow) Node;
  if (node == nullptr) return false;
  node->value = value;
  node->next = tail;
  node->previous = tail->previous;
  tail->previous->next = node;
  tail->previous = node;
  ++nodeCount;
  return true;
}

void* PtrList::at(int16_t index) const {
  if (index < 0 || index >= nodeCount) return nullptr;
  Node* node = head->next;
  int16_t i = 0;
  if (cursorNode != nullptr && cursorIndex <= index) {
    node = cursorNode;
    i = cursorIndex;
  }
  for (; i < index; ++i) node = node->next;
  cursorNode = node;
  cursorIndex = index;
  return node->value;
}

void PtrList::clear() {
  Node* node = head->next;
  while (node != tail) {
    Node* next = node->next;
    delete node;
    node = next;
  }
  head->next = tail;
  tail->previous = head;
  nodeCount = 0;
  cursorNode = nullptr;
}
