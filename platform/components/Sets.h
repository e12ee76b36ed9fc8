// TSet<E>: a set of values of an enumeration with at most 64 members, the way published
// set properties (Font.Style, NoDataBehaviors) hold them.
#pragma once

#include <cstdint>
#include <initializer_list>

// Holds a set of enumeration values in one 64-bit mask, where the element with ordinal n is bit n,
// so union, difference and intersection are single bit operations and two sets are equal exactly
// when their masks are.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) bits_ |= Bit(v);
  }
  // Takes the mask as it is, so bits that match no member of E are kept and count in Empty and in
  // comparisons.
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr std::uint64_t Bits() const { return bits_; }

  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr void Include(E v) { bits_ |= Bit(v); }
  constexpr void Exclude(E v) { bits_ &= ~Bit(v); }
  constexpr bool Empty() const { return bits_ == 0; }

  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr TSet& operator+=(TSet o) { bits_ |= o.bits_; return *this; }
  constexpr TSet& operator-=(TSet o) { bits_ &= ~o.bits_; return *this; }
  constexpr TSet operator+(E v) const { return FromBits(bits_ | Bit(v)); }
  constexpr TSet operator-(E v) const { return FromBits(bits_ & ~Bit(v)); }
  constexpr TSet& operator<<(E v) { Include(v); return *this; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  // The one must be 64 bits wide: shifting a plain int would fail for ordinals from 31 up. Ordinal
  // 3 gives 8.
  static constexpr std::uint64_t Bit(E v) { return std::uint64_t{1} << static_cast<unsigned>(v); }
  std::uint64_t bits_ = 0;
};
