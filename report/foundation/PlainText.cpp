#include "report/foundation/PlainText.h"

#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr char kMarkerFirst = '$';
constexpr char kMarkerSecond = static_cast<char>(0xB6);

}  // namespace

void TppPlainTextParser::SetText(const String& aText) {
  text_ = aText;
  position_ = 0;
  endOfText_ = text_.empty();
}

void TppPlainTextParser::SetPosition(Integer aPosition) {
  position_ = aPosition;
  endOfText_ = aPosition > static_cast<Integer>(text_.size());
}

String TppPlainTextParser::NextToken() {
  String token;
  const Integer length = static_cast<Integer>(text_.size());
  for (;;) {
    ++position_;
    if (position_ > length || text_[static_cast<std::size_t>(position_ - 1)] == '\0') {
      endOfText_ = true;
      return token;
    }
    const char c = text_[static_cast<std::size_t>(position_ - 1)];
    const char next = position_ < length ? text_[static_cast<std::size_t>(position_)] : '\0';
    const bool marker = c == kMarkerFirst && next == kMarkerSecond;
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || marker) {
      if (!token.empty()) {
        --position_;  // the separator starts the next token
        return token;
      }
      if (c == ' ' || c == '\t') return String(1, c);
      if ((c == '\r' && next == '\n') || marker) ++position_;
      return TppTextMarkups::LineBreak();
    }
    token += c;
  }
}

String TppPlainText::RemoveAll(const String& aText, const String& aPart) {
  if (aPart.empty()) return aText;
  // An occurrence formed by a removal starts less than one part's length before it, so the
  // search resumes there rather than at the start.
  String result = aText;
  for (std::size_t at = result.find(aPart); at != String::npos;) {
    result.erase(at, aPart.size());
    at = result.find(aPart, at >= aPart.size() - 1 ? at - (aPart.size() - 1) : 0);
  }
  return result;
}

void TppPlainText::ConvertTabStops(TppUnitType aUnit, TStrings* aTabStops, const IppDeviceResolution* aPrinter,
                                   Integer& aCount, std::vector<Integer>& aPositions) {
  if (aUnit != utScreenPixels && aUnit != utPrinterPixels) return;
  aCount = 0;
  aPositions.clear();
  if (!aTabStops) return;
  for (int i = 0; i < aTabStops->Count() && aCount < ppMaxTabStops; ++i) {
    Integer mm = 0;
    if (!TryStrToInt(aTabStops->Strings(i), mm)) continue;
    aPositions.push_back(static_cast<Integer>(Trunc(ppFromMMThousandths(mm, aUnit, 0, aPrinter))));
    ++aCount;
  }
}
