// The RTF writer: a Qt text document, or a range of it, as RTF in a conservative subset any
// rich-text reader takes: code page 1252 with \u for other characters, font and colour
// tables, paragraph and character words, bullets as \pn groups, pictures as PNG, kept \object
// groups as they came. Lines end with CR LF.
#pragma once

#include <string>

class QTextDocument;

// Characters [from, to) of the document; to < 0: to the end.
std::string WriteRtf(const QTextDocument& document, int from = 0, int to = -1);
