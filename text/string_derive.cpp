// String: derived copies, key and delimiter operations, formatting and I/O.
#include "cstd.h"
#include "platform/platform.h"
#include "text/chars.h"
#include "text/string.h"

namespace {

// The character operations work on a copy of the text in a fixed scratch
// area, so they handle at most this many characters.
const int16_t ScratchChars = 511;

void copyToScratch(const String& s, char (&scratch)[ScratchChars + 1]) {
  const char* t = s.text() ? s.text() : "";
  size_t n = strlen(t);
  if (n > ScratchChars) n = ScratchChars;
  memcpy(scratch, t, n);
  scratch[n] = '\0';
}

String fromBytes(const char* p, size_t n) {
  if (n == 0) return String();
  String r(static_cast<int16_t>(n));
  memcpy(r.text(), p, n);
  r.text()[n] = '\0';
  return r;
}

}  // namespace

String String::trimmedLeft() const {
  const char* t = chars();
  int16_t skipped = 0;
  while (skipped < length_ && isBlankOrTab(t[skipped])) ++skipped;
  // The result keeps any surplus of the stored length over the text.
  String result(static_cast<int16_t>(length_ - skipped));
  if (result.text_) strcpy(result.text_, t + skipped);
  return result;
}

String String::trimmedRight() const {
  const char* t = chars();
  size_t n = strlen(t);
  while (n > 0 && isBlankOrTab(t[n - 1])) --n;
  return fromBytes(t, n);
}

String String::trimmed() const { return trimmedLeft().trimmedRight(); }

String String::upper() const {
  String result(length_);
  if (result.text_) {
    const char* t = chars();
    size_t i = 0;
    for (; t[i] != '\0'; ++i) result.text_[i] = toUpperAscii(t[i]);
    result.text_[i] = '\0';
  }
  return result;
}

String String::lower() const {
  String result(length_);
  if (result.text_) {
    const char* t = chars();
    size_t i = 0;
    for (; t[i] != '\0'; ++i) result.text_[i] = toLowerAscii(t[i]);
    result.text_[i] = '\0';
  }
  return result;
}

String String::mid(int16_t pos, int16_t count) const {
  String result(count);
  if (!result.text_) return result;
  int16_t textLen = textLength();
  int16_t i = 0;
  if (pos >= 1) {
    for (; i < count && pos - 1 + i < textLen; ++i) result.text_[i] = text_[pos - 1 + i];
  }
  result.text_[i] = '\0';
  return result;
}

String String::afterKey(String key, String defaultValue) {
  String upperKey = key.upper();
  int16_t p = upper().find(upperKey);
  if (p == 0) return defaultValue;
  // With a key whose stored length exceeds its text the count can pass
  // 32767; erase would cut it to the length anyway.
  int32_t count = int32_t(p) + key.length_ - 1;
  erase(1, static_cast<int16_t>(count < length_ ? count : length_));
  return *this;
}

String String::beforeKey(String key, String defaultValue) const {
  int16_t p = upper().find(key.upper());
  if (p == 0) return defaultValue;
  return mid(1, static_cast<int16_t>(p - 1));
}

String String::afterChar(char c, String defaultValue) const {
  char scratch[ScratchChars + 1];
  copyToScratch(*this, scratch);
  const char* hit = strchr(scratch, c);
  if (c == '\0' || hit == nullptr) return defaultValue;
  return String(hit + 1);
}

String String::afterLastChar(char c, String defaultValue) const {
  String r = afterChar(c);
  if (r.isEmpty()) return defaultValue;
  for (;;) {
    String s = r.afterChar(c);
    if (s.isEmpty()) return r;
    r = s;
  }
}

String String::firstToken(char c, String defaultValue) const {
  char scratch[ScratchChars + 1];
  copyToScratch(*this, scratch);
  const char* start = scratch;
  while (*start != '\0' && *start == c) ++start;
  if (*start == '\0') return defaultValue;
  const char* end = start;
  while (*end != '\0' && *end != c) ++end;
  return fromBytes(start, static_cast<size_t>(end - start));
}

String String::between(char open, char close) const {
  char scratch[ScratchChars + 1];
  copyToScratch(*this, scratch);
  const char* start = open == '\0' ? nullptr : strchr(scratch, open);
  if (start == nullptr) return String();
  ++start;
  while (*start != '\0' && *start == close) ++start;
  if (*start == '\0') return String();
  const char* end = start;
  while (*end != '\0' && *end != close) ++end;
  return fromBytes(start, static_cast<size_t>(end - start));
}

void String::writeConsole(uint8_t attribute) const {
  if (!text_) return;
  plat::setTextAttribute(attribute);
  plat::consoleWrite(text_);
}

String String::format(const char* fmt, ...) {
  String result(FormatCapacity);
  va_list args;
  va_start(args, fmt);
  // Bounded: the buffer holds 512 characters and the terminator.
  vsnprintf(result.text_, static_cast<size_t>(FormatCapacity) + 1, fmt, args);
  va_end(args);
  return result;
}

OutStream& operator<<(OutStream& out, const String& s) {
  if (!s.text()) return out;
  size_t n = strlen(s.text());
  if (n > static_cast<size_t>(s.length())) n = static_cast<size_t>(s.length());
  out.write(out.context, s.text(), static_cast<uint16_t>(n));
  return out;
}

InStream& operator>>(InStream& in, String& s) {
  if (!s.text()) return in;
  int16_t i = 0;
  while (i < s.length() - 1) {
    int c = in.peek(in.context);
    if (c < 0 || c == '\n') break;
    s.text()[i++] = static_cast<char>(in.get(in.context));
  }
  s.text()[i] = '\0';
  return in;
}
