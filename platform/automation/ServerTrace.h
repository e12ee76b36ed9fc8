// Test aids of the spreadsheet server: a trace of every call, advise and event while a scope
// lives, and failure injection for the next call of a named member.
#pragma once

#include <vector>

#include "platform/automation/OleErrors.h"
#include "platform/runtime/Com.h"
#include "platform/runtime/Variant.h"

class ServerTraceScope {
 public:
  ServerTraceScope();
  ~ServerTraceScope();
  ServerTraceScope(const ServerTraceScope&) = delete;
  ServerTraceScope& operator=(const ServerTraceScope&) = delete;
  const std::vector<String>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  friend void ServerTrace(const String& line);
  std::vector<String> lines_;
  ServerTraceScope* outer_;
};

bool ServerTracing();
void ServerTrace(const String& line);
// "Integer 3", "String 'a'", "Error 0x80020004", "Dispatch Worksheet", "ByRef Boolean -1".
String TraceArg(const Variant& v);
String TraceKind(Word kind);

// The next call of `member` ("Worksheet.Name") fails with `code`, changing nothing; with a
// description the failure carries exception information as a refusal does.
void ServerTestFailNextCall(const String& member, HRESULT code, const String& description = String(),
                            const String& helpFile = String(), Cardinal helpContext = 0);
void ServerTestClearFailures();
// The server's side of the above: takes the failure armed for `className`.`member`, if any.
bool TakeInjectedFailure(const char* className, const char* member, HRESULT& code, ErrorInfo& info);
