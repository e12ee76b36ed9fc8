// A payroll-like RTF document of about 1 MB (about 240 A4 pages with 2 cm margins): numbered
// employee lines with tabs, bold and special characters, and every tenth a justified note in
// another font with italics, a colour and a Unicode character.
#pragma once

#include <string>

#include "platform/runtime/SysUtils.h"

inline std::string MegabyteOfRtf() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl ;\\red200\\green0\\blue0;}\r\n";
  for (int i = 0; rtf.size() < 1024 * 1024; ++i) {
    rtf += "\\pard\\li360\\sa120\\tx2880\\tqr\\tx5760 \\plain\\f0\\fs20 Employee " + IntToStr(i) +
           "\\tab {\\b Gross}\\tab 1\\'a0234,56 \\'80\\par\r\n";
    if (i % 10 == 0)
      rtf += "\\pard\\qj\\plain\\f1\\fs24 Notes on the pay period: {\\i overtime}, {\\cf1 deductions} and "
             "allowances as agreed, with the tax office's letter \\u8364? attached to the file.\\par\r\n";
  }
  return rtf + "}";
}
