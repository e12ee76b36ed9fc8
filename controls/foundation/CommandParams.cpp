/*
 * Cuts a command-line text into parameters with one scanner that takes a position and returns the
 * next. Counting, indexing and splitting loop over that scanner, carry the position forward and
 * stop at the first empty parameter. No state is kept between calls, so each call scans from the
 * start of its text.
 */
#include "controls/foundation/CommandParams.h"

#include "platform/runtime/Files.h"

size_t ReadCommandParam(const String& CmdLine, size_t Pos, String& Param) {
  Param.clear();
  const size_t n = CmdLine.size();
  // Reading past the end gives 0, which ends the loops below, so looking one character ahead needs
  // no length check.
  const auto at = [&](size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(CmdLine[i]) : 0; };
  for (;;) {
    if (at(Pos) >= 1 && at(Pos) <= 32) ++Pos;
    else if (at(Pos) == '"' && at(Pos + 1) == '"') Pos += 2;
    else break;
  }
  while (at(Pos) > 32) {
    if (at(Pos) == '"') {
      ++Pos;
      while (at(Pos) != 0 && at(Pos) != '"') Param += CmdLine[Pos++];
      // Quotes do not end a parameter: x"b c"d gives the single parameter xb cd. An unclosed quote
      // runs to the end.
      if (at(Pos) == '"') ++Pos;
    } else {
      Param += CmdLine[Pos++];
    }
  }
  return Pos;
}

Integer CountCommandParams(const String& CmdLine) {
  Integer count = 0;
  String param;
  for (size_t pos = ReadCommandParam(CmdLine, 0, param); !param.empty(); pos = ReadCommandParam(CmdLine, pos, param))
    ++count;
  return count;
}

String GetCommandParam(const String& CmdLine, Integer Index) {
  String param;
  size_t pos = 0;
  for (Integer i = 0; i <= Index; ++i) {
    pos = ReadCommandParam(CmdLine, pos, param);
    if (param.empty()) break;
  }
  return param;
}

void SplitFileAndParams(const String& CmdLine, String& FileName, String& Params) {
  Params.clear();
  size_t pos = ReadCommandParam(CmdLine, 0, FileName);
  String param;
  for (pos = ReadCommandParam(CmdLine, pos, param); !param.empty(); pos = ReadCommandParam(CmdLine, pos, param)) {
    if (!Params.empty()) Params += ' ';
    Params += param.find(' ') != String::npos ? "\"" + param + "\"" : param;
  }
}

String FileNamePart(const String& Text) {
  if (!Text.empty() && FileExists(Text)) return Text;
  return GetCommandParam(Text, 0);
}

bool ValidFileName(const String& FileName) { return FileName.find_first_of("<>\"[]|") == String::npos; }

String QuoteIfBlank(const String& Name) {
  if (Name.find(' ') == String::npos || (!Name.empty() && Name.front() == '"')) return Name;
  return "\"" + Name + "\"";
}
