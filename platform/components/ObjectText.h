// The text form of component streams ("object Form1: TForm1 ... end") and its conversion
// to and from the binary form. Text is 8-bit (Windows-1252) with CR LF line ends; the parser
// also takes LF alone.
#pragma once

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

KOVAR_DECLARE_EXCEPTION(EParserError, Exception);

// Converts one binary component (from the input's position) to text.
void ObjectBinaryToText(TStream& Input, TStream& Output);
// Converts one text component to the binary form; EParserError "Line %d: ..." on bad text.
void ObjectTextToBinary(TStream& Input, TStream& Output);

enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText };
// Which form the stream holds at its position (the position is kept).
TStreamOriginalFormat TestStreamFormat(TStream& Stream);

// Convenience for strings held in memory.
String ObjectBinaryToText(const String& Binary);
String ObjectTextToBinary(const String& Text);
