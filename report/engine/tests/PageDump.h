// The page-dump harness: a device on a report's publisher that writes every page it receives
// as canonical text, and a comparison that shows a line diff when a dump differs from the one
// a test worked out by hand. Tests of other folders include it as
// "report/engine/tests/PageDump.h".
//
// A page is written as one header line and one line per draw command in page order:
//   page abs=3 count=5 no=3 of=5 first=0 last=0 final=1 calc=0
//   TppDrawText 6350 12700 50800 4233 text="Row 7"
//   TppDrawText 6350 17700 20000 8000 lines=["Two","lines"] font="Arial 12 bold $000000" align=right
// The rectangle is left, top, width, height in thousandths of a millimetre. Classes that carry
// more than their rectangle add fields through ppRegisterPageDumpFields; a class without its own
// writer uses that of its nearest registered ancestor.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/engine/Text.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Page.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/tests/FixedTextMeasurer.h"

using TppPageDumpFields = std::function<std::string(TppDrawCommand*)>;

// While it lives every text measures with the fixed measurer (by default 1000 wide per
// character, lines 4000 high), so sizes and wrapped lines in dumps follow from the texts alone.
class TppDumpTextMeasurer {
 public:
  explicit TppDumpTextMeasurer(Integer aCharWidth = 1000, Integer aLineHeight = 4000)
      : measurer_(aCharWidth, aLineHeight) {
    ppSetTextMeasurer(&measurer_);
  }
  ~TppDumpTextMeasurer() { ppSetTextMeasurer(nullptr); }
  TppDumpTextMeasurer(const TppDumpTextMeasurer&) = delete;
  TppDumpTextMeasurer& operator=(const TppDumpTextMeasurer&) = delete;

 private:
  TFixedTextMeasurer measurer_;
};

inline std::string ppDumpColor(TColor aColor) {
  char text[16];
  std::snprintf(text, sizeof text, "$%06X", static_cast<unsigned>(aColor) & 0xFFFFFFu);
  return text;
}

inline std::string ppDumpFont(const TFont* aFont) {
  std::string text = aFont->Name() + " " + std::to_string(aFont->Size());
  const TFontStyles style = aFont->Style();
  if (style.Contains(fsBold)) text += " bold";
  if (style.Contains(fsItalic)) text += " italic";
  if (style.Contains(fsUnderline)) text += " underline";
  if (style.Contains(fsStrikeOut)) text += " strikeout";
  return text + " " + ppDumpColor(aFont->Color());
}

// A text's fields: its wrapped lines when it has them, else its text; then the font,
// alignment, colour and transparency where they differ from a new draw text's, so that a
// plain text keeps a short line.
inline std::string ppDumpTextFields(TppDrawText* aText) {
  std::string fields;
  TStrings* lines = aText->WrappedText();
  if (lines->Count() > 0) {
    fields = "lines=[";
    for (int i = 0; i < lines->Count(); ++i) fields += (i ? ",\"" : "\"") + lines->Strings(i) + "\"";
    fields += "]";
  } else {
    fields = "text=\"" + aText->Text() + "\"";
  }
  const TppDrawText plain(nullptr);
  const std::string font = ppDumpFont(aText->Font());
  if (font != ppDumpFont(plain.Font())) fields += " font=\"" + font + "\"";
  static const char* const kAlignments[] = {"left", "right", "center", "full"};
  if (aText->TextAlignment() != plain.TextAlignment())
    fields += std::string(" align=") + kAlignments[static_cast<int>(aText->TextAlignment()) & 3];
  if (aText->Color() != plain.Color()) fields += " color=" + ppDumpColor(aText->Color());
  if (aText->Transparent() != plain.Transparent()) fields += aText->Transparent() ? " transparent=1" : " transparent=0";
  return fields;
}

inline std::map<TClass, TppPageDumpFields>& ppPageDumpFieldWriters() {
  static std::map<TClass, TppPageDumpFields> writers = [] {
    std::map<TClass, TppPageDumpFields> initial;
    initial[TppDrawText::StaticClass()] = [](TppDrawCommand* c) { return ppDumpTextFields(static_cast<TppDrawText*>(c)); };
    return initial;
  }();
  return writers;
}

// Later draw command classes add the fields that make their output differ.
inline void ppRegisterPageDumpFields(TClass aClass, TppPageDumpFields aWriter) {
  ppPageDumpFieldWriters()[aClass] = std::move(aWriter);
}

inline std::string ppDumpDrawCommand(TppDrawCommand* aCommand) {
  std::ostringstream line;
  line << aCommand->ClassName() << ' ' << aCommand->Left() << ' ' << aCommand->Top() << ' ' << aCommand->Width()
       << ' ' << aCommand->Height();
  for (TClass cls = aCommand->ClassType(); cls; cls = cls->Parent) {
    auto found = ppPageDumpFieldWriters().find(cls);
    if (found == ppPageDumpFieldWriters().end()) continue;
    const std::string fields = found->second(aCommand);
    if (!fields.empty()) line << ' ' << fields;
    break;
  }
  return line.str();
}

inline std::string ppPageDumpHeader(const TppPage* aPage) {
  std::ostringstream line;
  line << "page abs=" << aPage->AbsolutePageNo() << " count=" << aPage->AbsolutePageCount()
       << " no=" << aPage->PageNo() << " of=" << aPage->PageCount() << " first=" << aPage->FirstPage()
       << " last=" << aPage->LastPage() << " final=" << aPage->Final() << " calc=" << aPage->Calculation();
  return line.str();
}

// The page as canonical text, one line each ending in a line feed. The outline command draws
// nothing and is left out: ppDumpOutline writes it.
inline std::string ppDumpPage(const TppPage* aPage) {
  std::string text = ppPageDumpHeader(aPage) + '\n';
  for (int i = 0; i < aPage->DrawCommandCount(); ++i)
    if (!dynamic_cast<TppOutlineDrawCommand*>(aPage->GetDrawCommand(i)))
      text += ppDumpDrawCommand(aPage->GetDrawCommand(i)) + '\n';
  return text;
}

// An outline tree as "Caption@page(child, child)", the root's children side by side.
inline std::string ppDumpOutlineNodes(const TppOutlineNode* aNode) {
  std::string text;
  for (int i = 0; i < aNode->GetChildCount(); ++i) {
    auto* child = dynamic_cast<TppOutlineNode*>(aNode->GetChildAt(i));
    if (!child) continue;
    text += (i > 0 ? ", " : "") + child->Caption() + "@" + std::to_string(child->PageReference());
    if (child->GetChildCount() > 0) text += "(" + ppDumpOutlineNodes(child) + ")";
  }
  return text;
}

// The page's outline: "complete: " or "growing: " and its tree; "none" without one.
inline std::string ppDumpOutline(const TppPage* aPage) {
  auto* command = dynamic_cast<TppOutlineDrawCommand*>(aPage->GetOutlineDrawCommand());
  if (!command) return "none";
  const TppOutlineNode* root = command->Outline();
  return std::string(command->Completed() ? "complete: " : "growing: ") + (root ? ppDumpOutlineNodes(root) : "");
}

// Writes every page it is handed, calculation pages included, so that tests see what the
// engine publishes and not only what a printer would keep.
class TppPageDumpDevice : public TppDevice {
  KOVAR_CLASS(TppPageDumpDevice, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  bool FinalPagesOnly() override { return false; }
  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    Pages.push_back(ppDumpPage(aPage));
    Outlines.push_back(ppDumpOutline(aPage));
  }

  // All pages received, in order.
  std::string Dump() const {
    std::string all;
    for (const auto& page : Pages) all += page;
    return all;
  }
  // Only the final pages that are no calculation pages, as a printer would output them.
  std::string FinalDump() const {
    std::string all;
    for (const auto& page : Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) all += page;
    return all;
  }
  // Forgets the pages and waits for more: the publisher hands pages only to devices whose
  // request is pending, also to requests sent straight to the report.
  void Clear() {
    Pages.clear();
    Outlines.clear();
    SetRequestPending();
  }

  std::vector<std::string> Pages;
  // Each page's outline (ppDumpOutline), beside Pages.
  std::vector<std::string> Outlines;
};

// A device that records the pages the publisher hands out.
inline TppPageDumpDevice* ppNewPageDumpDevice(TComponent* aOwner, TppPublisher* aPublisher) {
  auto* device = new TppPageDumpDevice(aOwner);
  device->SetPublisher(aPublisher);
  return device;
}

// A page of the given size in thousandths of a millimetre with the same margin on every side.
inline void ppSetPageSize(TppPageDef* aDef, Integer aWidth, Integer aHeight, Integer aMargin) {
  aDef->SetmmWidth(aWidth);
  aDef->SetmmHeight(aHeight);
  aDef->SetmmMarginLeft(aMargin);
  aDef->SetmmMarginRight(aMargin);
  aDef->SetmmMarginTop(aMargin);
  aDef->SetmmMarginBottom(aMargin);
}

// The wrapped lines of every memo fragment in the dumped pages, in page order.
inline std::vector<std::string> ppMemoFragmentLines(const std::vector<std::string>& aPages) {
  std::vector<std::string> lines;
  for (const std::string& page : aPages)
    for (std::size_t at = page.find("lines=["); at != std::string::npos; at = page.find("lines=[", at + 1)) {
      std::size_t cursor = at + 7;
      while (page[cursor] == '"') {
        const std::size_t close = page.find('"', cursor + 1);
        lines.push_back(page.substr(cursor + 1, close - cursor - 1));
        cursor = close + 1;
        if (page[cursor] == ',') ++cursor;
      }
    }
  return lines;
}

inline std::vector<std::string> ppSplitDumpLines(const std::string& aText) {
  std::vector<std::string> lines;
  std::istringstream in(aText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line diff of two dumps: "  " common, "- " expected only, "+ " actual only.
inline std::string ppDumpDiff(const std::string& aExpected, const std::string& aActual) {
  const auto a = ppSplitDumpLines(aExpected);
  const auto b = ppSplitDumpLines(aActual);
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::string diff;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      diff += "  " + a[i++] + '\n';
      ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      diff += "- " + a[i++] + '\n';
    } else {
      diff += "+ " + b[j++] + '\n';
    }
  }
  return diff;
}

inline ::testing::AssertionResult ppDumpsEqual(const std::string& aExpected, const std::string& aActual) {
  if (aExpected == aActual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "page dumps differ (- expected, + actual):\n" << ppDumpDiff(aExpected, aActual);
}

#define EXPECT_PAGE_DUMP(expected, actual) EXPECT_TRUE(ppDumpsEqual((expected), (actual)))
