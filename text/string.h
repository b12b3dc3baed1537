// The system's text type: an owned character buffer and a stored length.
//
// The stored length equals the text's length for an exact String and is
// larger for one built with a capacity (every result of format() has length
// 512). Positions are 1-based; 0 means "not found". A String without a
// buffer reads as the empty text.
#pragma once

#include <stdint.h>

#include "text/stream.h"

class String {
 public:
  static constexpr int16_t FormatCapacity = 512;

  explicit String(int16_t capacity = 0);     // length n, empty text; no buffer for n = 0
  explicit String(char c);                   // length 1
  String(const char* s);                     // exact; no buffer for an empty s
  String(const char* p, int16_t count);      // length n; up to n bytes of p, stopping at a NUL
  String(int16_t value, uint8_t radix);      // digits in radix 2..36 (minus only in radix 10)
  String(int32_t value, uint8_t radix);
  String(uint32_t value, uint8_t radix);
  String(const String& other);
  ~String();
  String& operator=(const String& other);

  // Access and tests.
  int16_t length() const { return length_; }
  int16_t textLength() const;
  char* text() { return text_; }
  const char* text() const { return text_; }
  char& at(int16_t pos) { return text_[pos - 1]; }  // pos from 1 to length()
  bool isEmpty() const { return length_ == 0 || text_ == nullptr || text_[0] == '\0'; }

  // Comparison: == needs equal stored lengths; the ordering uses the texts only.
  bool operator==(const String& other) const;
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator<(const String& other) const { return compareText(other) < 0; }
  bool operator>(const String& other) const { return compareText(other) > 0; }
  bool operator<=(const String& other) const { return compareText(other) <= 0; }
  bool operator>=(const String& other) const { return compareText(other) >= 0; }

  // Search and editing.
  int16_t find(const String& key) const;
  int16_t findNoCase(const String& key) const;
  String& erase(int16_t pos, int16_t count);

  // Derived copies; the source stays as it is.
  String trimmedLeft() const;
  String trimmedRight() const;
  String trimmed() const;
  String upper() const;
  String lower() const;
  String mid(int16_t pos, int16_t count) const;

  // Keys and delimiters. afterKey also edits this String.
  String afterKey(String key, String defaultValue = String());
  String beforeKey(String key, String defaultValue = String()) const;
  String afterChar(char c, String defaultValue = String()) const;
  String afterLastChar(char c, String defaultValue = String()) const;
  String firstToken(char c, String defaultValue = String()) const;
  String between(char open, char close) const;
  String betweenQuotes() const { return between('"', '"'); }
  String betweenAngles() const { return between('<', '>'); }

  // Number conversions of the text.
  uint32_t toULong() const;
  uint32_t toULongOr(uint32_t defaultValue) const;
  uint32_t toULongOr(int16_t defaultValue) const;
  double toDouble() const;
  double toDoubleOr(float defaultValue) const;
  String hexNormalized() const;

  // Console output in a text attribute; the attribute stays in force.
  void writeConsole(uint8_t attribute) const;

  // printf-style formatting into a 512-character buffer; the result has
  // length 512 whatever the text's length. Output beyond 512 characters is cut.
  static String format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

 private:
  int compareText(const String& other) const;
  int16_t findFrom(const String& key, bool foldCase) const;
  const char* chars() const { return text_ ? text_ : ""; }

  char* text_;
  int16_t length_;
};

String operator+(const String& a, const String& b);
OutStream& operator<<(OutStream& out, const String& s);
InStream& operator>>(InStream& in, String& s);
