// Conversion between the 8-bit code pages the system's text may come in and UTF-8 (and the
// UTF-16 of wide strings). ANSI pages 1250-1258 and OEM pages 437 and 850 go through iconv;
// Windows-1252, the system's own text, has a built-in table. Characters a target page lacks
// become '?'; invalid UTF-8 input is read byte by byte and never read past its end.
#pragma once

#include "platform/runtime/Types.h"

// Windows-1252 <-> UTF-8.
String AnsiToUtf8(const String& text);
String Utf8ToAnsi(const String& utf8);

// Any supported code page <-> UTF-8. Unsupported pages raise EConvertError.
String ToUtf8(const String& text, int codePage);
String FromUtf8(const String& utf8, int codePage);
String ConvertCodePage(const String& text, int fromCodePage, int toCodePage);
bool IsSupportedCodePage(int codePage);

// Windows-1252 <-> UTF-16 (wide strings); characters outside 1252 become '?'.
WideString AnsiToWide(const String& text);
String WideToAnsi(const WideString& text);

// UTF-16 -> UTF-8; a lone surrogate becomes U+FFFD.
String WideToUtf8(const WideString& text);

// The system's ANSI code page, which fonts of the default charset are taken to use: 1252
// unless changed. Process-wide; a test changes it through AnsiCodePageScope.
int AnsiCodePage();
void SetAnsiCodePage(int codePage);

class AnsiCodePageScope {
 public:
  explicit AnsiCodePageScope(int codePage) : saved_(AnsiCodePage()) { SetAnsiCodePage(codePage); }
  ~AnsiCodePageScope() { SetAnsiCodePage(saved_); }
  AnsiCodePageScope(const AnsiCodePageScope&) = delete;
  AnsiCodePageScope& operator=(const AnsiCodePageScope&) = delete;

 private:
  int saved_;
};
