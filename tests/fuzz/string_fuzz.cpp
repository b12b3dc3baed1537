// String operations and formatting, driven by a small interpreter.
//
// The input is a program: each step is an opcode byte and its operands,
// acting on four String registers. Beside every register runs a model (the
// text as std::string and the stored length), updated by the rules the
// operation is specified by; after every step each register must agree
// with its model and keep the type's invariants (text no longer than the
// stored length, a buffer whenever the length is not 0).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "string_ops.h"
#include "text/number.h"
#include "text/string.h"

namespace {

using fuzz::stringop::Op;

const int Registers = 4;
const size_t Scratch = 511;  // characters the character operations look at
const int MaxLength = 0x7FFF;

struct Model {
  std::string text;
  int length = 0;
};

std::string textOf(const String& s) { return s.text() ? s.text() : ""; }

void expect(const String& s, const Model& m) {
  FUZZ_CHECK(s.length() >= 0 && s.textLength() <= s.length());
  FUZZ_CHECK(s.length() == 0 || s.text() != nullptr);
  FUZZ_CHECK(s.length() == m.length);
  FUZZ_CHECK(textOf(s) == m.text);
  FUZZ_CHECK(s.isEmpty() == (m.length == 0 || m.text.empty()));
}

Model exact(const std::string& t) { return Model{t, int(t.size())}; }

char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char low(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool blank(char c) { return c == ' ' || c == '\t'; }

std::string mapped(std::string t, char (*f)(char)) {
  std::transform(t.begin(), t.end(), t.begin(), f);
  return t;
}

// Position of key in hay, 1-based, 0 for none: positions behind the text's
// end are not tried, and a key whose stored length exceeds its text needs
// the text of hay to end where the key's text ends.
int findIn(const Model& hay, const Model& key, bool fold) {
  if (hay.length == 0) return 0;
  int tl = int(hay.text.size());
  std::string h = fold ? mapped(hay.text, up) : hay.text;
  std::string k = fold ? mapped(key.text, up) : key.text;
  for (int i = 1; i <= hay.length && i <= tl + 1; ++i) {
    if (i == tl + 1) return key.length == 0 ? i : 0;
    if (key.length == 0) return i;
    size_t at = size_t(i - 1);
    bool prefix = h.compare(at, k.size(), k) == 0;
    bool ends = int(k.size()) == key.length || h.size() - at == k.size();
    if (prefix && ends) return i;
  }
  return 0;
}

// The search compares up to the key's text at every position of the text:
// two texts of 32767 characters take a billion steps, and one input could
// run for minutes. Searches above a budget of steps are left out.
bool searchable(const Model& hay, const Model& key) {
  const size_t Budget = size_t(1) << 24;  // 16M character comparisons
  return hay.text.size() * (key.text.size() + 1) <= Budget;
}

void eraseIn(Model& m, int pos, int count) {
  if (pos <= 0 || pos > m.length || count <= 0) return;
  count = std::min(count, m.length - pos + 1);
  if (size_t(pos - 1) < m.text.size()) m.text.erase(size_t(pos - 1), size_t(count));
  m.length -= count;
}

std::string scratchOf(const Model& m) { return m.text.substr(0, Scratch); }

Model trimLeft(const Model& m) {
  size_t k = 0;
  while (k < m.text.size() && blank(m.text[k])) ++k;
  return Model{m.text.substr(k), m.length - int(k)};
}

Model trimRight(const Model& m) {
  std::string t = m.text;
  while (!t.empty() && blank(t.back())) t.pop_back();
  return exact(t);
}

// Characters read for operator>>.
struct Source {
  std::string text;
  size_t pos = 0;
};
int peekChar(void* c) {
  Source* s = static_cast<Source*>(c);
  return s->pos < s->text.size() ? static_cast<unsigned char>(s->text[s->pos]) : -1;
}
int getChar(void* c) {
  int ch = peekChar(c);
  if (ch >= 0) ++static_cast<Source*>(c)->pos;
  return ch;
}
void collect(void* c, const char* text, uint16_t count) {
  static_cast<std::string*>(c)->append(text, count);
}

uint32_t toULongOf(const std::string& t) {
  const char* p = t.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '-') return 0;
  unsigned long v = std::strtoul(p, nullptr, 0);
  return v > 0xFFFFFFFFul ? 0xFFFFFFFFu : uint32_t(v);
}

// The character at 1-based pos of the model, NUL behind its text.
char charAt(const Model& m, int pos) {
  return size_t(pos - 1) < m.text.size() ? m.text[size_t(pos - 1)] : '\0';
}

uint32_t toULongOrOf(const Model& m, uint32_t fallback) {
  bool hex = m.text.size() >= 2 && m.text[0] == '0' && (m.text[1] == 'x' || m.text[1] == 'X');
  if (hex ? m.length == 2 : m.length == 0) return fallback;
  for (int pos = hex ? 3 : 1; pos <= m.length; ++pos) {
    char c = charAt(m, pos);
    bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return fallback;
  }
  return toULongOf(m.text);
}

Model hexNormalizedOf(const Model& m) {
  bool prefix = m.text.size() >= 2 && m.text[0] == '0' && (m.text[1] == 'x' || m.text[1] == 'X');
  int first = prefix ? 3 : 1;
  std::string out = "0x";
  for (int pos = first; pos <= m.length; ++pos) {
    char c = charAt(m, pos);
    if (pos == m.length && (c == 'h' || c == 'H')) break;
    if (!std::isxdigit(static_cast<unsigned char>(c)) || out.size() - 2 >= 509)
      return Model{};  // 509: the scratch's digits
    out += c;
  }
  return exact(out);
}

std::string printed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* fmt, ...) {
  char text[String::FormatCapacity + 1];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

std::string radixText(uint32_t v, unsigned radix, bool minus) {
  std::string digits;
  do {
    unsigned d = v % radix;
    digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'A' + d - 10));
    v /= radix;
  } while (v);
  return minus ? "-" + digits : digits;
}

class Machine {
 public:
  explicit Machine(fuzz::Input& in) : in_(in) {}
  void step();
  void check() const {
    for (int r = 0; r < Registers; ++r) expect(reg_[r], model_[r]);
  }

 private:
  int pick() { return in_.u8() % Registers; }
  int16_t i16() { return int16_t(in_.u16()); }
  void put(int r, const String& s, const Model& m) {
    reg_[r] = s;
    model_[r] = m;
    FUZZ_CHECK(reg_[r].length() == m.length);  // assignment takes the other's length
  }
  void format(int dst);
  void numbers(int dst);

  fuzz::Input& in_;
  String reg_[Registers];
  Model model_[Registers];
};

void Machine::format(int dst) {
  const String& a = reg_[pick()];
  const String& b = reg_[pick()];
  const char* at = a.text() ? a.text() : "";
  const char* bt = b.text() ? b.text() : "";
  uint32_t x = in_.u32(), y = in_.u32();
  char c = char(in_.u8() | 0x20);  // no NUL: %c of NUL would end the text early in both
  std::string want;
  String got;
  switch (in_.u8() % 6) {
    case 0:
      got = String::format("%s", at);
      want = printed("%s", at);
      break;
    case 1:
      got = String::format("%d/%02d/%02d", int(x & 0xFFFF), int(y & 0xFF), int(y >> 24));
      want = printed("%d/%02d/%02d", int(x & 0xFFFF), int(y & 0xFF), int(y >> 24));
      break;
    case 2:
      got = String::format("%c%d.%02d%c", c, int(x & 0xFF), int(y & 0xFF), c);
      want = printed("%c%d.%02d%c", c, int(x & 0xFF), int(y & 0xFF), c);
      break;
    case 3:
      got = String::format("%-300s|%.5s|%s", at, bt, at);
      want = printed("%-300s|%.5s|%s", at, bt, at);
      break;
    case 4:
      got = String::format("%08X %u %x %o %ld", x, y, x, y, long(int32_t(x)));
      want = printed("%08X %u %x %o %ld", x, y, x, y, long(int32_t(x)));
      break;
    default:
      got = String::format("%s = %s%%", at, bt);
      want = printed("%s = %s%%", at, bt);
      break;
  }
  put(dst, got, Model{want, String::FormatCapacity});
}

void Machine::numbers(int dst) {
  uint32_t v = in_.u32();
  uint8_t digits = in_.u8() % 9;  // at most 8
  switch (in_.u8() % 8) {
    case 0:
      put(dst, decString(v), exact(printed("%lu", (unsigned long)v)));
      break;
    case 1:
      put(dst, decString(uint8_t(v)), exact(printed("%u", unsigned(uint8_t(v)))));
      break;
    case 2:
      put(dst, octString(uint16_t(v)), exact(printed("%o", unsigned(uint16_t(v)))));
      break;
    case 3:
      put(dst, hexString(uint16_t(v)), exact(printed("%04X", unsigned(uint16_t(v)))));
      break;
    case 4:
      put(dst, hexStringDigits(v, digits), exact(printed("%.*X", int(digits), v)));
      break;
    case 5:
      put(dst, hex0xString(v), exact(printed("0x%08X", v)));
      break;
    case 6:
      put(dst, hexDecString(uint8_t(v)),
          exact(printed("0x%02X (%u)", unsigned(uint8_t(v)), unsigned(uint8_t(v)))));
      break;
    default: {
      std::string bits;
      for (int i = 15; i >= 0; --i) bits += (v >> i) & 1 ? '1' : '0';
      put(dst, binString(uint16_t(v)), exact(bits));
    }
  }
}

void Machine::step() {
  int op = in_.u8() % Op::OpCount;
  int a = pick();
  String& s = reg_[a];
  Model& m = model_[a];
  switch (op) {
    case Op::Capacity: {  // with a capacity
      int16_t n = i16();
      put(a, String(n), Model{"", std::max<int>(n, 0)});
      break;
    }
    case Op::CString: {  // from a C string
      std::vector<uint8_t> p = in_.piece();
      std::string t(p.begin(), std::find(p.begin(), p.end(), 0));
      put(a, String(t.c_str()), exact(t));
      break;
    }
    case Op::Buffer: {  // from a buffer and a count: stops at a NUL, the rest zero
      char buffer[256] = {};
      std::vector<uint8_t> p = in_.piece();
      std::copy(p.begin(), p.end(), buffer);
      uint8_t n = in_.u8();
      put(a, String(buffer, int16_t(n)), Model{std::string(buffer, strnlen(buffer, n)), n});
      break;
    }
    case Op::Char: {  // from a character
      char c = char(in_.u8());
      put(a, String(c), Model{c ? std::string(1, c) : "", 1});
      break;
    }
    case Op::Radix: {  // from a value and a radix
      uint8_t radix = uint8_t(2 + in_.u8() % 35);
      int32_t v = int32_t(in_.u32());
      if (in_.u8() & 1) {
        int16_t w = int16_t(v);
        bool minus = radix == 10 && w < 0;
        put(a, String(w, radix),
            exact(radixText(minus ? uint32_t(-int32_t(w)) : uint16_t(w), radix, minus)));
      } else {
        bool minus = radix == 10 && v < 0;
        put(a, String(v, radix),
            exact(radixText(minus ? 0u - uint32_t(v) : uint32_t(v), radix, minus)));
      }
      break;
    }
    case Op::Copy: {  // copy construction and assignment, self-assignment included
      int b = pick();
      Model copy = model_[b];
      if (in_.u8() & 1) {
        reg_[a] = reg_[b];
      } else {
        String c(reg_[b]);
        reg_[a] = c;
      }
      model_[a] = copy;
      break;
    }
    case Op::Concat: {  // concatenation
      int b = pick(), c = pick();
      int length = std::min(model_[b].length + model_[c].length, MaxLength);
      put(a, reg_[b] + reg_[c],
          Model{(model_[b].text + model_[c].text).substr(0, size_t(length)), length});
      break;
    }
    case Op::Find: {  // search
      int b = pick();
      bool fold = in_.u8() & 1;
      if (!searchable(m, model_[b])) break;
      int16_t at = fold ? s.findNoCase(reg_[b]) : s.find(reg_[b]);
      FUZZ_CHECK(at == findIn(m, model_[b], fold));
      break;
    }
    case Op::Erase: {  // erase
      int16_t pos = i16(), count = i16();
      s.erase(pos, count);
      eraseIn(m, pos, count);
      break;
    }
    case Op::Trim: {  // trimming and case
      int b = pick();
      switch (in_.u8() % 5) {
        case 0:
          put(a, reg_[b].trimmedLeft(), trimLeft(model_[b]));
          break;
        case 1:
          put(a, reg_[b].trimmedRight(), trimRight(model_[b]));
          break;
        case 2:
          put(a, reg_[b].trimmed(), trimRight(trimLeft(model_[b])));
          break;
        case 3:
          put(a, reg_[b].upper(), Model{mapped(model_[b].text, up), model_[b].length});
          break;
        default:
          put(a, reg_[b].lower(), Model{mapped(model_[b].text, low), model_[b].length});
          break;
      }
      break;
    }
    case Op::Mid: {  // mid, within the text
      int b = pick();
      int tl = int(model_[b].text.size());
      int pos = 1 + in_.u8() % (tl + 1);
      int count = in_.u8() % (tl - pos + 2);
      put(a, reg_[b].mid(int16_t(pos), int16_t(count)),
          Model{model_[b].text.substr(size_t(pos - 1), size_t(count)), count});
      break;
    }
    case Op::AfterKey: {  // afterKey: edits its source too
      int k = pick(), d = pick();
      if (!searchable(m, model_[k])) break;
      Model key = model_[k], fallback = model_[d];
      String result = s.afterKey(reg_[k], reg_[d]);
      int p = findIn(Model{mapped(m.text, up), m.length}, Model{mapped(key.text, up), key.length},
                     false);
      Model want = fallback;
      if (p != 0) {
        eraseIn(m, 1, p + key.length - 1);
        want = m;
      }
      expect(result, want);
      break;
    }
    case Op::BeforeKey: {  // beforeKey
      int k = pick(), d = pick();
      if (!searchable(m, model_[k])) break;
      String result = s.beforeKey(reg_[k], reg_[d]);
      int p = findIn(Model{mapped(m.text, up), m.length},
                     Model{mapped(model_[k].text, up), model_[k].length}, false);
      expect(result, p == 0 ? model_[d] : Model{m.text.substr(0, size_t(p - 1)), p - 1});
      break;
    }
    case Op::AfterChar: {  // afterChar, afterLastChar
      char c = char(in_.u8());
      int d = pick();
      std::string t = scratchOf(m);
      size_t at = c ? t.find(c) : std::string::npos;
      if (in_.u8() & 1) {
        expect(s.afterChar(c, reg_[d]),
               at == std::string::npos ? model_[d] : exact(t.substr(at + 1)));
      } else {
        Model want = model_[d];
        if (at != std::string::npos && at + 1 < t.size()) {
          std::string r = t.substr(at + 1);
          for (size_t next; (next = r.find(c)) != std::string::npos && next + 1 < r.size();)
            r = r.substr(next + 1);
          want = exact(r);
        }
        expect(s.afterLastChar(c, reg_[d]), want);
      }
      break;
    }
    case Op::FirstToken: {  // firstToken
      char c = char(in_.u8());
      int d = pick();
      std::string t = scratchOf(m);
      size_t start = c ? t.find_first_not_of(c) : (t.empty() ? std::string::npos : 0);
      Model want = model_[d];
      if (start != std::string::npos)
        want = exact(t.substr(start, c ? t.find(c, start) - start : std::string::npos));
      expect(s.firstToken(c, reg_[d]), want);
      break;
    }
    case Op::Between: {  // between
      char open = char(in_.u8()), close = char(in_.u8());
      std::string t = scratchOf(m);
      size_t at = open ? t.find(open) : std::string::npos;
      Model want;
      if (at != std::string::npos) {
        size_t start = at + 1;
        while (close && start < t.size() && t[start] == close) ++start;
        if (start < t.size())
          want = exact(t.substr(start, close ? t.find(close, start) - start : std::string::npos));
      }
      expect(s.between(open, close), want);
      break;
    }
    case Op::Format:
      format(a);
      break;
    case Op::Numbers:
      numbers(a);
      break;
    case Op::Output: {  // output
      std::string out;
      OutStream stream{collect, &out};
      stream << s;
      FUZZ_CHECK(out == m.text);
      break;
    }
    case Op::Input: {  // input of one line into the existing buffer
      std::vector<uint8_t> p = in_.piece();
      Source src{std::string(p.begin(), p.end())};
      InStream stream{peekChar, getChar, &src};
      bool buffer = s.text() != nullptr;
      stream >> s;
      if (buffer) {
        size_t n = 0;
        while (int(n) < m.length - 1 && n < src.text.size() && src.text[n] != '\n') ++n;
        FUZZ_CHECK(src.pos == n);
        std::string t = src.text.substr(0, n);
        m.text = t.substr(0, t.find('\0'));
      } else {
        FUZZ_CHECK(src.pos == 0);
      }
      break;
    }
    case Op::At: {  // a character read and written through at(), within the text
      if (m.text.empty()) break;
      int pos = 1 + in_.u8() % int(m.text.size());
      FUZZ_CHECK(s.at(int16_t(pos)) == m.text[size_t(pos - 1)]);
      char c = char(in_.u8());
      s.at(int16_t(pos)) = c;
      m.text[size_t(pos - 1)] = c;
      if (c == '\0') m.text.resize(size_t(pos - 1));
      break;
    }
    case Op::Compare: {  // comparisons
      int b = pick();
      const String& t = reg_[b];
      const Model& n = model_[b];
      int order = std::strcmp(m.text.c_str(), n.text.c_str());
      bool equal = m.length == n.length && m.text == n.text;
      FUZZ_CHECK((s == t) == equal && (s != t) == !equal);
      FUZZ_CHECK((s < t) == (order < 0) && (s > t) == (order > 0));
      FUZZ_CHECK((s <= t) == (order <= 0) && (s >= t) == (order >= 0));
      break;
    }
    case Op::Parse: {  // numbers read from the text
      uint32_t fallback = in_.u32();
      FUZZ_CHECK(s.toULong() == toULongOf(m.text));
      FUZZ_CHECK(s.toULongOr(fallback) == toULongOrOf(m, fallback));
      FUZZ_CHECK(s.toULongOr(int16_t(fallback)) ==
                 toULongOrOf(m, uint32_t(int32_t(int16_t(fallback)))));
      double d = s.toDouble(), want = std::strtod(m.text.c_str(), nullptr);
      FUZZ_CHECK(d == want || (std::isnan(d) && std::isnan(want)));
      expect(s.hexNormalized(), hexNormalizedOf(m));
      break;
    }
    case Op::OutOfRange: {  // operations outside their stated ranges: no fault, invariants kept
      int16_t from = i16(), count = i16();  // read in this order, not in the call's
      String r = s.mid(from, count);
      FUZZ_CHECK(r.length() >= 0 && r.textLength() <= r.length());
      from = i16();
      count = i16();
      s.erase(from, count);
      FUZZ_CHECK(s.textLength() <= s.length());
      model_[a] = Model{textOf(s), s.length()};
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  Machine machine(in);
  for (int steps = 0; steps < 256 && !in.empty(); ++steps) {
    machine.step();
    machine.check();
  }
  return 0;
}
