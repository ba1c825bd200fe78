// Fixed arrays indexed by their own index range, e.g. Range<Byte, -90, 90>.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#ifdef SIM_RANGE_CHECKS
[[noreturn]] inline void RangeIndexFault(long index, long lo, long hi) {
  std::fprintf(stderr, "index %ld outside %ld..%ld\n", index, lo, hi);
  std::abort();
}
#endif

// The element with index Lo lies at data[0]: with bounds -90 and 90 there are 181 elements, and
// index 0 is data[90]. Elements of a plain type have no defined value until they are filled or the
// array is initialised.
template <class T, long Lo, long Hi>
struct Range {
  static_assert(Lo <= Hi);
  static constexpr long lo = Lo;
  static constexpr long hi = Hi;
  static constexpr std::size_t size = static_cast<std::size_t>(Hi - Lo + 1);
  T data[size];

  T& operator[](long i) {
#ifdef SIM_RANGE_CHECKS
    // Without SIM_RANGE_CHECKS this test is not built in, and the caller must keep the index
    // within Lo to Hi.
    if (i < Lo || i > Hi) RangeIndexFault(i, Lo, Hi);
#endif
    return data[i - Lo];
  }
  const T& operator[](long i) const {
#ifdef SIM_RANGE_CHECKS
    if (i < Lo || i > Hi) RangeIndexFault(i, Lo, Hi);
#endif
    return data[i - Lo];
  }
  void fill(const T& v) {
    for (auto& x : data) x = v;
  }
  // With end, lets a range-based for visit the elements in index order.
  T* begin() { return data; }
  T* end() { return data + size; }
  const T* begin() const { return data; }
  const T* end() const { return data + size; }
};
