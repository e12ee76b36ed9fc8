// The scripting library's own texts that the message table does not hold (toolbox categories,
// groups and descriptions). Texts the table holds are read through it, so a language module
// translates them.
#pragma once

namespace ScriptTexts {

// Function categories.
constexpr const char* kConversionCategory = "Conversion";
constexpr const char* kMathCategory = "Math";
constexpr const char* kUtilityCategory = "Utility";

// Toolbox list captions.
constexpr const char* kStatementCaption = "Statement";
constexpr const char* kEnumeratedTypeCaption = "Enumerated Type";
constexpr const char* kReservedWordCaption = "Reserved Word";

// Data-type groups.
constexpr const char* kNumericGroup = "Numeric";
constexpr const char* kCharacterGroup = "Character";
constexpr const char* kOtherGroup = "Other";

// Operator groups.
constexpr const char* kAssignmentGroup = "Assignment";
constexpr const char* kClassGroup = "Class";
constexpr const char* kMathGroup = "Math";
constexpr const char* kRelationalGroup = "Relational";
constexpr const char* kUnaryGroup = "Unary";

// Operator descriptions, in the toolbox's order of operators.
constexpr const char* kAssignmentDeclaration = "variable | object.property := expression;";
constexpr const char* kNegation = "negation";
constexpr const char* kLogicalAnd = "logical and";
constexpr const char* kLogicalOr = "logical or";
constexpr const char* kLogicalXor = "logical xor";
constexpr const char* kTypecast = "typecast: ObjectRef as ClassRef";
constexpr const char* kTypeCheck = "type check: ObjectRef is ClassRef";
constexpr const char* kAddition = "addition";
constexpr const char* kSubtraction = "subtraction";
constexpr const char* kMultiplication = "multiplication";
constexpr const char* kDivision = "division";
constexpr const char* kIntegerDivision = "integer division";
constexpr const char* kRemainder = "remainder";
constexpr const char* kEqual = "equal";
constexpr const char* kNotEqual = "not equal";
constexpr const char* kLessThan = "less than";
constexpr const char* kGreaterThan = "greater than";
constexpr const char* kLessOrEqual = "less than or equal";
constexpr const char* kGreaterOrEqual = "greater than or equal";
constexpr const char* kConcatenation = "concatenation";
constexpr const char* kSignIdentity = "sign identity";
constexpr const char* kSignNegation = "sign negation";

}  // namespace ScriptTexts
