// String: construction, assignment, comparison, search and editing.
#include "text/string.h"

#include "cstd.h"
#include "text/chars.h"

namespace {

// bytes is the stored length + 1, so it reaches 32768: not a 16-bit count.
char* allocateBuffer(int32_t bytes) {
  char* buffer = new char[bytes];
  buffer[0] = '\0';
  return buffer;
}

}  // namespace

String::String(int16_t capacity) : text_(nullptr), length_(capacity > 0 ? capacity : 0) {
  if (length_ > 0) text_ = allocateBuffer(length_ + 1);
}

String::String(char c) : text_(allocateBuffer(2)), length_(1) {
  text_[0] = c;
  text_[1] = '\0';
}

String::String(const char* s) : text_(nullptr), length_(0) {
  size_t n = s ? strlen(s) : 0;
  if (n > 32767) n = 32767;  // the stored length is 16-bit
  if (n == 0) return;
  length_ = static_cast<int16_t>(n);
  text_ = allocateBuffer(static_cast<int32_t>(n) + 1);
  memcpy(text_, s, n);
  text_[n] = '\0';
}

String::String(const char* p, int16_t count) : text_(nullptr), length_(count > 0 ? count : 0) {
  text_ = allocateBuffer(length_ + 1);
  memset(text_, 0, static_cast<size_t>(length_) + 1);
  for (int16_t i = 0; p && i < length_ && p[i] != '\0'; ++i) text_[i] = p[i];
}

String::String(const String& other) : text_(nullptr), length_(other.length_) {
  if (length_ == 0) return;
  text_ = allocateBuffer(length_ + 1);
  strcpy(text_, other.chars());
}

String::~String() { delete[] text_; }

String& String::operator=(const String& other) {
  if (this == &other) return *this;
  if (length_ != other.length_) {
    delete[] text_;
    text_ = allocateBuffer(other.length_ + 1);
    length_ = other.length_;
  }
  // Equal lengths keep the buffer; two Strings of length 0 without one stay so.
  if (text_) strcpy(text_, other.chars());
  return *this;
}

int16_t String::textLength() const { return text_ ? static_cast<int16_t>(strlen(text_)) : 0; }

bool String::operator==(const String& other) const {
  return length_ == other.length_ &&
         strncmp(chars(), other.chars(), static_cast<size_t>(length_)) == 0;
}

int String::compareText(const String& other) const { return strcmp(chars(), other.chars()); }

// Position i matches when the key's first length() characters equal the text
// from i on; where the key's text is shorter, the text must end there too.
// Positions behind the terminator carry no meaning and are not tried.
int16_t String::findFrom(const String& key, bool foldCase) const {
  if (length_ == 0) return 0;
  const char* hay = chars();
  const char* needle = key.chars();
  int16_t textLen = textLength();
  // A 32-bit position: one of 16 bits would wrap past a length of 32767.
  for (int32_t i = 1; i <= length_ && i <= textLen + 1; ++i) {
    if (i == textLen + 1) return key.length_ == 0 ? static_cast<int16_t>(i) : 0;
    bool match = true;
    for (int16_t k = 0; k < key.length_; ++k) {
      char a = hay[i - 1 + k];
      char b = needle[k];
      if (foldCase ? toUpperAscii(a) != toUpperAscii(b) : a != b) {
        match = false;
        break;
      }
      if (a == '\0') break;  // both texts end here
    }
    if (match) return static_cast<int16_t>(i);
  }
  return 0;
}

int16_t String::find(const String& key) const { return findFrom(key, false); }
int16_t String::findNoCase(const String& key) const { return findFrom(key, true); }

String& String::erase(int16_t pos, int16_t count) {
  if (pos <= 0 || pos > length_ || count <= 0) return *this;
  if (count > length_ - pos + 1) count = static_cast<int16_t>(length_ - pos + 1);
  int16_t textLen = textLength();
  int16_t from = static_cast<int16_t>(pos - 1);
  if (from < textLen) {
    if (from + count >= textLen) {
      text_[from] = '\0';
    } else {
      memmove(text_ + from, text_ + from + count, static_cast<size_t>(textLen - from - count) + 1);
    }
  }
  length_ = static_cast<int16_t>(length_ - count);
  return *this;
}

String operator+(const String& a, const String& b) {
  int32_t total = static_cast<int32_t>(a.length()) + b.length();
  if (total > 32767) total = 32767;
  String result(static_cast<int16_t>(total));
  if (total == 0) return result;
  const char* at = a.text() ? a.text() : "";
  const char* bt = b.text() ? b.text() : "";
  size_t an = strlen(at);
  size_t bn = strlen(bt);
  if (an > static_cast<size_t>(total)) an = static_cast<size_t>(total);
  if (an + bn > static_cast<size_t>(total)) bn = static_cast<size_t>(total) - an;
  memcpy(result.text(), at, an);
  memcpy(result.text() + an, bt, bn);
  result.text()[an + bn] = '\0';
  return result;
}
