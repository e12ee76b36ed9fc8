// The class library's basic types, mapped to fixed-width C++ types.
// Text is 8-bit Windows-1252 held in std::string; conversion happens only at the edges.
#pragma once

#include <cstdint>
#include <string>

using String = std::string;
using AnsiString = std::string;
using WideString = std::u16string;
using WideChar = char16_t;

using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Integer = std::int32_t;
using LongInt = std::int32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Single = float;
using Double = double;
// The 10-byte extended float: x86-64's long double has the same 80-bit format.
using Extended = long double;
static_assert(sizeof(Extended) >= 10, "Extended needs the 80-bit format");

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;
