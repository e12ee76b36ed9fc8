// The operators and functions of the filter language, shared by the direct evaluator and the SQL
// functions the compiled conditions call, so both give the same answer.
#pragma once

#include "platform/engine/Expression.h"

#include <string>
#include <vector>

namespace ExpressionFunctions {

// Result type of a function for its argument types; false when the name or arity is unknown or
// the argument types do not fit.
bool ResultType(const std::string& name, const std::vector<ExprType>& args, ExprType& result);
ExprValue Call(const std::string& name, const std::vector<ExprValue>& args);

// Text comparison: op is one of = == <> < <= > >= $; exact chooses the whole-text "=".
bool CompareText(const std::string& op, const std::string& left, const std::string& right, bool exact);
double Divide(double left, double right);

}  // namespace ExpressionFunctions
