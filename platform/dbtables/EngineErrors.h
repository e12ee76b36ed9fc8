// The result codes the class library's callers test for, and EDBEngineError: a database error
// that carries the engine's result code with its text.
#pragma once

#include "platform/data/DatabaseError.h"
#include "platform/engine/Ace.h"

using DBIResult = UNSIGNED32;

namespace DBIResults {
constexpr DBIResult Success = 0;
constexpr DBIResult EndOfTable = 0x2202;
constexpr DBIResult EndOfBlob = 0x2207;
constexpr DBIResult InvalidParameter = 0x2402;
constexpr DBIResult NothingRead = 0x270E;
constexpr DBIResult PasswordNeededFirst = 0x2901;
constexpr DBIResult PasswordNeededLast = 0x2903;
constexpr DBIResult NodeNotFound = 8712;
constexpr DBIResult NoSuchTable = 10024;
// This layer's own: a query-by-example text, which the engine cannot run.
constexpr DBIResult QueryByExampleNotSupported = 0x3F01;
// This layer's own: a cursor filter that cannot be installed (the text says why).
constexpr DBIResult FilterRefused = 0x3F02;
}  // namespace DBIResults

class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(DBIResult code, const String& message) : EDatabaseError(message), errorCode_(code) {}
  DBIResult ErrorCode() const { return errorCode_; }

 private:
  DBIResult errorCode_;
};

// Answers code after keeping text as this thread's message for it (this layer's own failures).
DBIResult RefuseWith(DBIResult code, const String& text);
// The engine's text for its last failure on this thread (or for code when there is none).
String EngineErrorText(UNSIGNED32 code);
// Raises EDBEngineError with the engine's code and text unless result is 0; a missing table
// reports NoSuchTable with the engine's text.
void CheckEngine(UNSIGNED32 result);
