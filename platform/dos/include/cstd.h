// The C library functions the core may use, supplied by the DOS runtime:
// there is no C library for this target. The host build takes the real ones
// through a header of the same name.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

extern "C" {

// <string.h>
void* memcpy(void* dst, const void* src, size_t n);
void* memmove(void* dst, const void* src, size_t n);
void* memset(void* dst, int value, size_t n);
int memcmp(const void* a, const void* b, size_t n);
void* memchr(const void* s, int c, size_t n);
size_t strlen(const char* s);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t n);
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
char* strcpy(char* dst, const char* src);
char* strncpy(char* dst, const char* src, size_t n);
char* strcat(char* dst, const char* src);

// <stdio.h>: formatting into memory only.
int vsnprintf(char* buffer, size_t size, const char* format, va_list args);
int snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsprintf(char* buffer, const char* format, va_list args);
int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// <stdlib.h>
unsigned long strtoul(const char* text, char** end, int base);
long strtol(const char* text, char** end, int base);
double strtod(const char* text, char** end);
int abs(int value);
long labs(long value);

}  // extern "C"

namespace std {

using ::size_t;
using ::memcpy;
using ::memmove;
using ::memset;
using ::memcmp;
using ::memchr;
using ::strlen;
using ::strcmp;
using ::strncmp;
using ::strcpy;
using ::strncpy;
using ::strcat;
using ::vsnprintf;
using ::snprintf;
using ::vsprintf;
using ::sprintf;
using ::strtoul;
using ::strtol;
using ::strtod;
using ::abs;
using ::labs;
using ::va_list;

// C++ spells these in <cstring> with const overloads.
inline const char* strchr(const char* s, int c) { return ::strchr(s, c); }
inline char* strchr(char* s, int c) { return ::strchr(s, c); }
inline const char* strrchr(const char* s, int c) { return ::strrchr(s, c); }
inline char* strrchr(char* s, int c) { return ::strrchr(s, c); }

// <new>
struct nothrow_t {
  explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;

}  // namespace std

// <new>: the allocation functions (heap.cpp) and placement new.
void* operator new(size_t bytes);
void* operator new[](size_t bytes);
void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept;
void operator delete(void* p) noexcept;
void operator delete[](void* p) noexcept;
void operator delete(void* p, size_t bytes) noexcept;
void operator delete[](void* p, size_t bytes) noexcept;
void operator delete(void* p, const std::nothrow_t&) noexcept;
void operator delete[](void* p, const std::nothrow_t&) noexcept;
inline void* operator new(size_t, void* place) noexcept { return place; }
inline void* operator new[](size_t, void* place) noexcept { return place; }
