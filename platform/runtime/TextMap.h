// TTextMap: values by name, where names match as SameText matches them (the ASCII letters
// A-Z and a-z are one, every other byte only itself, whatever the locale or code page). For
// names looked up often (a dataset's fields, field definitions): the entries sit in one flat
// table probed in a line from the name's hash, each holding its hash, so a lookup usually
// costs one hash of a short name and one slot read. Erasing moves the entries after it back,
// so no marks of erased entries build up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Types.h"

namespace text_map {

// Each byte a-z of the word turned into A-Z, every other byte kept. A byte's low seven bits
// plus a bias set its top bit exactly when they reach the bias's threshold, and no sum carries
// into the next byte.
constexpr std::uint64_t FoldAscii(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t tops = 0x8080808080808080ull;
  const std::uint64_t low7 = word & ~tops;
  const std::uint64_t atLeastA = low7 + (0x80 - 'a') * ones;
  const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones;
  const std::uint64_t lower = atLeastA & ~pastZ & ~word & tops;
  return word ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

inline std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t Load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// How many whole words a text of size bytes has before its final one.
constexpr std::size_t LeadingWords(std::size_t size) { return size > 8 ? (size - 1) / 8 : 0; }

// Word i of a text: the eight bytes from i * 8 for a leading word; the final word is the
// text's last eight bytes (overlapping the one before), or for a shorter text its bytes
// gathered by overlapping loads. No load reads outside the text, and two texts of one size
// are equal exactly when all their words are.
inline std::uint64_t Word(std::string_view text, std::size_t i) {
  const char* p = text.data();
  const std::size_t size = text.size();
  if (i < LeadingWords(size)) return Load8(p + i * 8);
  if (size >= 8) return Load8(p + size - 8);
  if (size >= 4) return Load4(p) | Load4(p + size - 4) << 32;
  if (size == 0) return 0;
  const auto byte = [p](std::size_t at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[at])); };
  return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

}  // namespace text_map

// The hash of a name, alike for names SameText finds equal. Each word is mixed in by a full
// 64 x 64-bit product folded onto itself, so every bit of the name reaches the low bits that
// pick the slot (names often differ only in their last characters).
inline std::uint64_t TextHash(std::string_view text) {
  constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = text.size();
  for (std::size_t i = 0; i <= text_map::LeadingWords(text.size()); ++i) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(hash ^ text_map::FoldAscii(text_map::Word(text, i))) * multiplier;
    hash = static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
  }
  return hash;
}

// SameText, a word at a time.
inline bool TextEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i <= text_map::LeadingWords(a.size()); ++i) {
    const std::uint64_t wordA = text_map::Word(a, i);
    const std::uint64_t wordB = text_map::Word(b, i);
    if (wordA != wordB && text_map::FoldAscii(wordA) != text_map::FoldAscii(wordB)) return false;
  }
  return true;
}

// The same flat table as TFlatHashMap (FlatHashMap.h), kept apart: a name is looked up as the
// string_view it comes as, hashed and compared case-folded eight bytes at a time, where the
// general map takes a key of its own type, so a look-up of a field by name would make a String
// first.
template <class V>
class TTextMap {
 public:
  std::size_t Size() const { return size_; }

  // The value under the name, or null. Good until the next insert or erase.
  V* Find(std::string_view name) {
    const std::size_t at = SlotOf(name, TextHash(name));
    return at == kNone ? nullptr : &slots_[at].value;
  }
  const V* Find(std::string_view name) const { return const_cast<TTextMap*>(this)->Find(name); }

  // The value under the name, the given one put there when the name had none; and whether it
  // was put there. The stored name is this first spelling.
  std::pair<V*, bool> TryEmplace(std::string_view name, V value) {
    const std::uint64_t hash = TextHash(name);
    const std::size_t found = SlotOf(name, hash);
    if (found != kNone) return {&slots_[found].value, false};
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    std::size_t at = Home(hash);
    while (slots_[at].used) at = Next(at);
    slots_[at] = Slot{hash, String(name), std::move(value), true};
    ++size_;
    return {&slots_[at].value, true};
  }

  // Removes the name's entry; false when there was none.
  bool Erase(std::string_view name) {
    std::size_t hole = SlotOf(name, TextHash(name));
    if (hole == kNone) return false;
    // Each entry after the hole, up to the first free slot, moves into it unless the probe
    // from its home would no longer pass the hole.
    for (std::size_t at = Next(hole); slots_[at].used; at = Next(at)) {
      const std::size_t home = Home(slots_[at].hash);
      const bool homeBetween = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (homeBetween) continue;
      slots_[hole] = std::move(slots_[at]);
      hole = at;
    }
    slots_[hole] = Slot{};
    --size_;
    return true;
  }

  void Clear() {
    slots_.clear();
    size_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    String name;
    V value{};
    bool used = false;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots_.size() - 1); }
  std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

  std::size_t SlotOf(std::string_view name, std::uint64_t hash) const {
    if (slots_.empty()) return kNone;
    for (std::size_t at = Home(hash); slots_[at].used; at = Next(at))
      if (slots_[at].hash == hash && TextEqual(slots_[at].name, name)) return at;
    return kNone;
  }

  // Twice the slots (at least sixteen), so the table stays at most half full.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
    for (Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t at = Home(slot.hash);
      while (slots_[at].used) at = Next(at);
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};
