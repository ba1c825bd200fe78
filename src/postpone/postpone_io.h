// Writing and reading the records of one section of the postponed-simulation file: little-endian
// integers, IEEE single reals, one-byte flags and 256-byte string records.
#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/types.h"

// Collects the bytes of a section. A counter that does not fit its 32-bit record is written as 0 and
// remembered (the first one), so that the save can refuse instead of storing a wrapped value.
struct SectionWriter {
  static constexpr bool kReading = false;
  std::vector<std::uint8_t> bytes;
  const char* overflowName = nullptr;
  Counter overflowValue = 0;

  void Text(const std::string& s, std::size_t capacity) {
    std::size_t n = s.size() < capacity ? s.size() : capacity;
    if (n > 255) n = 255;
    bytes.push_back(std::uint8_t(n));
    for (std::size_t i = 0; i < 255; ++i) bytes.push_back(i < n ? std::uint8_t(s[i]) : 0);
  }
  void Real32(Single v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Unsigned(bits, 4);
  }
  void Long(LongInt v) { Unsigned(std::uint32_t(v), 4); }
  void Long(std::uint32_t v) { Unsigned(v, 4); }
  void Counter32(Counter v, const char* name) {
    if (v < std::numeric_limits<LongInt>::min() || v > std::numeric_limits<LongInt>::max()) {
      if (overflowName == nullptr) {
        overflowName = name;
        overflowValue = v;
      }
      v = 0;
    }
    Unsigned(std::uint32_t(LongInt(v)), 4);
  }
  void Int16(Integer v) { Unsigned(std::uint16_t(v), 2); }
  void Word16(Word v) { Unsigned(v, 2); }
  void Short8(ShortInt v) { bytes.push_back(std::uint8_t(v)); }
  void Byte8(Byte v) { bytes.push_back(v); }
  void Flag8(bool v) { bytes.push_back(v ? 1 : 0); }

 private:
  void Unsigned(std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  }
};

// Reads the records of a section from its bytes, in the order of the layout. The caller has made sure
// that the bytes hold the whole section.
struct SectionReader {
  static constexpr bool kReading = true;
  const std::uint8_t* at;

  explicit SectionReader(const std::uint8_t* start) : at(start) {}

  void Text(std::string& s, std::size_t capacity) {
    std::size_t n = at[0];
    if (n > capacity) n = capacity;
    s.assign(reinterpret_cast<const char*>(at + 1), n);
    at += 256;
  }
  void Real32(Single& v) {
    std::uint32_t bits = Unsigned(4);
    std::memcpy(&v, &bits, sizeof v);
  }
  void Long(LongInt& v) { v = LongInt(Unsigned(4)); }
  void Long(std::uint32_t& v) { v = Unsigned(4); }
  void Counter32(Counter& v, const char*) { v = LongInt(Unsigned(4)); }
  void Int16(Integer& v) { v = Integer(std::uint16_t(Unsigned(2))); }
  void Word16(Word& v) { v = Word(Unsigned(2)); }
  void Short8(ShortInt& v) { v = ShortInt(*at++); }
  void Byte8(Byte& v) { v = *at++; }
  void Flag8(bool& v) { v = *at++ != 0; }

 private:
  std::uint32_t Unsigned(int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint32_t(at[i]) << (8 * i);
    at += width;
    return v;
  }
};
