// TppMath and TppStrUtils: the report writer's helpers for the larger of two integers and the left
// part of a text, as class methods only.
#pragma once
#include "platform/runtime/Strings.h"

class TppMath {
 public:
  static Integer Max(Integer a, Integer b) { return a > b ? a : b; }
};

class TppStrUtils {
 public:
  // The first count characters; all of them when count is larger, empty when it is not above 0.
  static String LeftStr(const String& text, Integer count) {
    if (count <= 0) return String();
    return text.substr(0, static_cast<std::size_t>(count));
  }
};
