// Texts read as command lines, as the file-name edit reads its text: parameters separated by
// blanks, a double-quoted run kept whole with its blanks, a pair of double quotes before a
// parameter skipped; and the file-name rules of that edit. Parameters have no length limit.
#pragma once

#include "platform/runtime/Strings.h"

// Reads the parameter at Pos (0-based) into Param and answers the position after it; Param is
// empty when the text has no more.
size_t ReadCommandParam(const String& CmdLine, size_t Pos, String& Param);
// The parameters before the first empty one.
Integer CountCommandParams(const String& CmdLine);
// The parameter at the 0-based index, or empty.
String GetCommandParam(const String& CmdLine, Integer Index);
// The first parameter, and the others joined with single blanks (each holding a blank quoted).
void SplitFileAndParams(const String& CmdLine, String& FileName, String& Params);

// The text itself when a file of that name exists, else its first parameter: a quoted name, or
// a name followed by parameters, gives the name.
String FileNamePart(const String& Text);
// False when the name holds a character no file name may: < > " [ ] |.
bool ValidFileName(const String& FileName);
// A name with a blank, not already quoted, in double quotes.
String QuoteIfBlank(const String& Name);
