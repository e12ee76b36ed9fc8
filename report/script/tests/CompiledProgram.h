// What the script tests share: a program compiled from a source, and its syntax errors as text.
#pragma once

#include <memory>

#include "platform/runtime/SysUtils.h"
#include "report/script/Program.h"

inline std::unique_ptr<TraProgram> CompiledProgram(const String& source) {
  auto program = std::make_unique<TraProgram>();
  program->SetSource(source);
  program->CompileSource();
  return program;
}

// "code message @line:column" per error.
inline String SyntaxErrorText(const TraProgram& program) {
  String all;
  for (int i = 0; i < program.GetSyntaxErrorCount(); ++i) {
    const TraSyntaxError* e = program.GetSyntaxError(i);
    if (i) all += "\n";
    all += IntToStr(e->ErrorCode) + " " + e->Msg + " @" + IntToStr(e->LineNo) + ":" + IntToStr(e->CharPos);
  }
  return all;
}
