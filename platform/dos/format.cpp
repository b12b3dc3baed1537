// The printf-style formatter; see format.h.
#include "format.h"

#include <stddef.h>
#include <stdint.h>

namespace rt {

namespace {

enum class Length : uint8_t { Char, Short, Int, Long, Size };

struct Conversion {
  bool left = false, plus = false, blank = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::Int;
};

class Writer {
 public:
  explicit Writer(Sink& sink) : sink_(sink) {}
  void put(char c) {
    sink_.put(sink_, c);
    ++count_;
  }
  void repeat(char c, int n) {
    for (; n > 0; --n) put(c);
  }
  void text(const char* s, int n) {
    for (int i = 0; i < n; ++i) put(s[i]);
  }
  int count() const { return count_; }

 private:
  Sink& sink_;
  int count_ = 0;
};

const char* parseConversion(const char* f, Conversion& s, va_list& args) {
  for (;; ++f) {
    if (*f == '-') s.left = true;
    else if (*f == '+') s.plus = true;
    else if (*f == ' ') s.blank = true;
    else if (*f == '#') s.alternate = true;
    else if (*f == '0') s.zero = true;
    else break;
  }
  if (*f == '*') {
    s.width = va_arg(args, int);
    if (s.width < 0) {  // a negative width is a '-' flag and the width
      s.left = true;
      s.width = -s.width;
    }
    ++f;
  } else {
    while (*f >= '0' && *f <= '9') s.width = s.width * 10 + (*f++ - '0');
  }
  if (*f == '.') {
    ++f;
    if (*f == '*') {
      s.precision = va_arg(args, int);
      if (s.precision < 0) s.precision = -1;  // as if none were given
      ++f;
    } else {
      s.precision = 0;
      while (*f >= '0' && *f <= '9') s.precision = s.precision * 10 + (*f++ - '0');
    }
  }
  if (*f == 'h') {
    ++f;
    s.length = Length::Short;
    if (*f == 'h') {
      ++f;
      s.length = Length::Char;
    }
  } else if (*f == 'l') {
    ++f;
    s.length = Length::Long;
  } else if (*f == 'z') {
    ++f;
    s.length = Length::Size;
  }
  return f;
}

unsigned long unsignedArg(const Conversion& s, va_list& args) {
  switch (s.length) {
    case Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::Long: return va_arg(args, unsigned long);
    case Length::Size: return va_arg(args, size_t);
    default: return va_arg(args, unsigned);
  }
}

long signedArg(const Conversion& s, va_list& args) {
  switch (s.length) {
    case Length::Char: return static_cast<signed char>(va_arg(args, int));
    case Length::Short: return static_cast<short>(va_arg(args, int));
    case Length::Long: return va_arg(args, long);
    case Length::Size: return static_cast<long>(va_arg(args, size_t));
    default: return va_arg(args, int);
  }
}

// One integer conversion: sign or "0x" prefix, zeros up to the precision,
// the digits, and the padding up to the width.
void number(Writer& w, const Conversion& s, unsigned long value, unsigned base, bool upper,
            const char* prefix) {
  char digits[24];  // 22 octal digits hold 64 bits
  int n = 0;
  if (!(value == 0 && s.precision == 0)) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
      digits[n++] = set[value % base];
      value /= base;
    } while (value != 0);
  }
  int precision = s.precision;
  if (base == 8 && s.alternate && (n == 0 || digits[n - 1] != '0') && precision <= n)
    precision = n + 1;  // '#': the octal text starts with 0
  int zeros = precision > n ? precision - n : 0;
  int prefixLength = 0;
  while (prefix[prefixLength] != 0) ++prefixLength;
  int body = prefixLength + zeros + n;
  int pad = s.width > body ? s.width - body : 0;
  bool zeroPad = s.zero && !s.left && s.precision < 0;

  if (!s.left && !zeroPad) w.repeat(' ', pad);
  w.text(prefix, prefixLength);
  if (zeroPad) w.repeat('0', pad);
  w.repeat('0', zeros);
  while (n > 0) w.put(digits[--n]);
  if (s.left) w.repeat(' ', pad);
}

void padded(Writer& w, const Conversion& s, const char* text, int n) {
  int pad = s.width > n ? s.width - n : 0;
  if (!s.left) w.repeat(' ', pad);
  w.text(text, n);
  if (s.left) w.repeat(' ', pad);
}

}  // namespace

int formatv(Sink& sink, const char* f, va_list args) {
  Writer w(sink);
  va_list ap;
  va_copy(ap, args);
  while (*f != 0) {
    if (*f != '%') {
      w.put(*f++);
      continue;
    }
    const char* start = f++;
    Conversion s;
    f = parseConversion(f, s, ap);
    switch (*f) {
      case 'd':
      case 'i': {
        long v = signedArg(s, ap);
        unsigned long magnitude = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        const char* sign = v < 0 ? "-" : s.plus ? "+" : s.blank ? " " : "";
        number(w, s, magnitude, 10, false, sign);
        break;
      }
      case 'u': number(w, s, unsignedArg(s, ap), 10, false, ""); break;
      case 'o': number(w, s, unsignedArg(s, ap), 8, false, ""); break;
      case 'x':
      case 'X': {
        unsigned long v = unsignedArg(s, ap);
        const char* prefix = s.alternate && v != 0 ? (*f == 'x' ? "0x" : "0X") : "";
        number(w, s, v, 16, *f == 'X', prefix);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(ap, int));
        padded(w, s, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(ap, const char*);
        if (text == nullptr) text = "(null)";
        int n = 0;
        while (text[n] != 0 && (s.precision < 0 || n < s.precision)) ++n;
        padded(w, s, text, n);
        break;
      }
      case '%': w.put('%'); break;
      default:  // unknown, or the format ends inside the directive
        w.text(start, static_cast<int>(f - start));
        continue;
    }
    ++f;
  }
  va_end(ap);
  return w.count();
}

}  // namespace rt
