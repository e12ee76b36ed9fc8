// Rich text as an HTML fragment, and the text routines the HTML writer shares with it. In
// XHTML mode every text goes out as UTF-8 (the system's text is Windows-1252), "&#160;" stands
// for a non-breaking blank and the fragment's elements always balance.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/runtime/Types.h"

class TReportRichTextItem;

// '"', '&', '<', '>' and 0xB7 as references; each leading blank or control character becomes
// one non-breaking blank. In XHTML mode, further control characters but tab, CR and LF (which
// XML cannot hold) are dropped and the result is UTF-8.
String HTMLEscape(const String& Text, bool XHTML = false);
// The start tag of a font element: family, colour and size as an inline style.
String FontTag(const String& Name, TColor Color, Integer Size);
// The fragment of RTF text: a div per paragraph, fonts, bold, underline, italic and lists.
// An invalid hexadecimal escape raises EConvertError.
// Through the writers' own small RTF tokenizer (TRTFParser, report/export/RtfParser.h, shared with
// the RTF writer). The fragment writer keeps a stack of the elements it opened and closes any left
// open above the one it closes, so every fragment nests, whatever order the RTF asks for. Fonts and
// colours are found by the numbers the RTF declares them with.
String RtfToHTML(const String& Rtf, bool XHTML);
// The fragment of the item's rich text; an item without its rich text gives an empty div.
String RichTextToHTML(TReportRichTextItem& Item, bool XHTML);
