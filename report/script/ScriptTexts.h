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

constexpr const char* kAssignmentDeclaration = "variable | object.property := expression;";

}  // namespace ScriptTexts
