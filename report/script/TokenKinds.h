// The vocabulary of the scripting language: the token kinds (which also name operators and
// program kinds), sets of them, the reserved-word table and the type names. The reserved-word
// table is one process-wide sorted list behind its own lock, so any thread may tokenize.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "report/foundation/ScriptParams.h"

// Published: a program's ProgramType is stored by these names.
KOVAR_ENUM_TYPE(TraTokenType, ttUnknown, ttIdentifier, ttNumber, ttString, ttComment, ttType, ttError, ttUnary,
                ttOperator, ttUnaryPlus, ttUnaryMinus, ttUpArrow, ttStar, ttLParen, ttRParen, ttMinus, ttPlus,
                ttEqual, ttLBracket, ttRBracket, ttColon, ttSemiColon, ttLt, ttGt, ttComma, ttPeriod, ttSlash,
                ttColonEqual, ttLe, ttGe, ttNe, ttDotDot, ttAnd, ttAs, ttBegin, ttCase, ttConst, ttDiv, ttDo,
                ttDownTo, ttElse, ttEnd, ttFor, ttFunction, ttIf, ttIn, ttIs, ttMod, ttNot, ttOf, ttOr,
                ttProcedure, ttRepeat, ttThen, ttTo, ttUntil, ttVar, ttWhile)

constexpr int raTokenTypeCount = 58;

// A set of token kinds in 64 bits: bit n stands for ordinal n.
class TraTokenSet {
 public:
  constexpr TraTokenSet() = default;
  constexpr TraTokenSet(std::initializer_list<TraTokenType> kinds) {
    for (TraTokenType kind : kinds) Include(kind);
  }

  constexpr bool Contains(TraTokenType kind) const { return (bits_ >> Bit(kind)) & 1u; }
  constexpr void Include(TraTokenType kind) { bits_ |= std::uint64_t{1} << Bit(kind); }
  constexpr void Exclude(TraTokenType kind) { bits_ &= ~(std::uint64_t{1} << Bit(kind)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TraTokenSet operator+(TraTokenSet other) const { return FromBits(bits_ | other.bits_); }
  constexpr TraTokenSet operator-(TraTokenSet other) const { return FromBits(bits_ & ~other.bits_); }
  constexpr bool operator==(const TraTokenSet&) const = default;
  // The stored form: two 32-bit words, the low word first.
  constexpr std::uint32_t LowWord() const { return static_cast<std::uint32_t>(bits_); }
  constexpr std::uint32_t HighWord() const { return static_cast<std::uint32_t>(bits_ >> 32); }
  constexpr std::uint64_t Bits() const { return bits_; }
  static constexpr TraTokenSet FromBits(std::uint64_t bits) {
    TraTokenSet set;
    set.bits_ = bits;
    return set;
  }

 private:
  static constexpr unsigned Bit(TraTokenType kind) { return static_cast<unsigned>(kind) & 63u; }
  std::uint64_t bits_ = 0;
};

// The kind of a reserved word or special symbol, ignoring case; false (and ttUnknown) when the
// word is neither.
bool LookupReservedWord(const String& word, TraTokenType& kind);
// The text of the table's entry for a kind; empty and false when the table has none.
bool ReservedWordText(TraTokenType kind, String& text);
// Entries of the reserved-word table in its sorted order (the code toolbox lists them).
int ReservedWordCount();
String ReservedWordAt(int index, TraTokenType& kind);
// How "Expected" messages name a kind: "identifier", "number", ... or the keyword text in
// apostrophes; empty for kinds that have no text.
String TokenKindName(TraTokenType kind);

// The data type a type name stands for: the built-in names, registered enumeration types
// (Boolean as daBoolean, the others daEnum) and registered classes (daClass).
bool LookupTypeName(const String& word, TraDataType& dataType);
