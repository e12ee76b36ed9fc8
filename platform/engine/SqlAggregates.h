// Which calls in an expression of the engine's SQL make it a total over a group, read as the
// engine reads its SQL: by the function's name and its number of arguments (MAX(a, b) is the
// larger of two values, MAX(a) the largest of a group), past blanks and comments before the
// parenthesis, and not inside a sub-select, whose totals are its own.
#pragma once

#include <string>

// Whether the expression calls one of the engine's aggregate functions (AVG, COUNT,
// GROUP_CONCAT, MAX, MIN, STRING_AGG, SUM, TOTAL, any letter case, the name quoted or not) with
// a number of arguments it takes as one. A call followed by OVER is a window function, not a
// total. An expression the engine cannot read (an unterminated text) calls none.
bool SqlCallsAggregate(const std::string& expression);
