// Feeds arbitrary bytes to the RTF tokenizer and the rich-text-to-HTML conversion in both
// modes. A crash, hang, leak or undefined behaviour is a fault, and so is an XHTML fragment
// whose elements do not balance; an invalid hexadecimal escape may only raise the conversion
// error. The cases found are kept as tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "report/export/RichTextHtml.h"
#include "report/export/RtfParser.h"
#include "report/foundation/ReportFoundationStartup.h"

namespace {

// Whether every start tag is closed by its own end tag, in order; "<x ... />" is complete.
bool Balanced(const std::string& html) {
  std::vector<std::string> open;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = html.substr(at + 1, end - at - 1);
    if (tag.empty()) return false;
    if (tag[0] == '/') {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      open.push_back(tag.substr(0, tag.find(' ')));
    }
  }
  return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeReportFoundationLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    TStringStream source(input);
    TRTFParser parser(&source);
    while (parser.TokenKind != rtEnd) parser.NextToken();
    for (Integer n : {-1, 0, 1, 3, 1000}) {
      parser.FontNameOf(n);
      parser.ColorOf(n);
    }
    RtfToHTML(input, false);
    if (!Balanced(RtfToHTML(input, true))) __builtin_trap();
  } catch (const EConvertError&) {
    // an invalid hexadecimal escape ends the conversion, as it ends an export
  }
  return 0;
}
