// Engine failures: the exception the engine's internals throw, and this thread's last error that
// the call interface records from it.
#pragma once

#include "platform/engine/Ace.h"

#include <exception>
#include <string>

class EngineError : public std::exception {
 public:
  EngineError(UNSIGNED32 code, std::string text) : code_(code), text_(std::move(text)) {}
  UNSIGNED32 Code() const { return code_; }
  const std::string& Text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  UNSIGNED32 code_;
  std::string text_;
};

[[noreturn]] void RaiseEngineError(UNSIGNED32 code, const std::string& detail = {});

// Records the failure as this thread's last error and answers its code.
UNSIGNED32 RecordEngineError(UNSIGNED32 code, const std::string& text);
void LastEngineError(UNSIGNED32& code, std::string& text);

// The catalogue text of a code, empty for codes the engine does not know.
std::string EngineErrorCatalogue(UNSIGNED32 code);
