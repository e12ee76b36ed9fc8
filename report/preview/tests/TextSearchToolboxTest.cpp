// What counts as a match in a line, the rich edit's own find, and the line pitch of a text
// command on a screen canvas.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/Units.h"
#include "report/preview/TextSearchToolbox.h"
#include "report/preview/tests/SearchTestSupport.h"

namespace {

// Every match of the text in the line, each search going on behind the previous match.
std::vector<Integer> AllMatches(const String& line, const String& text, bool caseSensitive, bool wholeWord) {
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  std::vector<Integer> found;
  Integer position = 0;
  toolbox.FindText(line, text, caseSensitive, wholeWord, position);
  while (position > 0) {
    found.push_back(position);
    toolbox.FindText(line, text, caseSensitive, wholeWord, position, position + static_cast<Integer>(text.size()));
  }
  return found;
}

TEST(TextSearchToolbox, MatchesByCaseAndWholeWord) {
  const struct {
    String line, text;
    bool caseSensitive, wholeWord;
    std::vector<Integer> matches;
  } cases[] = {
      {"anything", "", false, false, {}},
      {"anything", "", false, true, {}},
      {"a-b-c", "-", false, true, {2, 4}},  // a delimiter searched whole-word is a plain search
      {"a cat!", "cat", false, true, {3}},
      {"(cat)", "cat", false, true, {2}},
      {"the cat.", "cat", false, true, {5}},
      {"cat", "cat", false, true, {1}},
      {"cats", "cat", false, true, {}},
      {"tomcat", "cat", false, true, {}},
      {"cat2", "cat", false, true, {}},
      {"cat_x", "cat", false, true, {}},
      {"cat\tdog", "cat", false, true, {}},  // a tab is no delimiter
      {"catcat", "cat", false, true, {}},
      {"abab", "ab", false, true, {}},
      {"cats", "cat", false, false, {1}},
      {"cat cat cat", "cat", false, true, {1, 5, 9}},
      {"cat cat cat", "cat", false, false, {1, 5, 9}},
      {" .a.a", ".a", false, true, {2}},  // the second ".a" follows an "a"
      // A candidate that is not whole is passed over with its end, so "a a" starting at 2 hides
      // the whole "a a" at 4 that overlaps it: kept so on purpose (see report/preview/README.md).
      {"ba a a", "a a", false, true, {}},
      {"ba a a", "a a", false, false, {2}},
      {"aBC", "Abc", false, false, {1}},
      {"aBC", "Abc", true, false, {}},
      {"x\xE9t\xE9", "\xC9T\xC9", false, false, {2}},  // upper-cased by the code page, not the machine's locale
      {"ca", "cat", false, true, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AllMatches(c.line, c.text, c.caseSensitive, c.wholeWord), c.matches)
        << "'" << c.text << "' in '" << c.line << "' case " << c.caseSensitive << " whole " << c.wholeWord;
}

TEST(TextSearchToolbox, DelimitersAreTheThirtyInTheirOrder) {
  const TStrings* list = TppTextSearchToolbox::Delimiters();
  ASSERT_EQ(list->Count(), 30);
  String joined;
  for (Integer i = 0; i < list->Count(); ++i) joined += list->Strings(i);
  EXPECT_EQ(joined, " \".',?;:()!@#$%^&*-+={}[]/~`|\\");
  for (char c : String("\t\r\n_09aZ")) EXPECT_FALSE(TppTextSearchToolbox::IsDelimiter(c)) << int(c);
}

TEST(TextSearchToolbox, ReplaceTextReplacesFirstOrAll) {
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  String result;
  toolbox.ReplaceText("a$\xB6 b$\xB6", "$\xB6", "", true, false, result);
  EXPECT_EQ(result, "a b");
  toolbox.ReplaceText("Cat cat", "CAT", "dog", false, true, result);
  EXPECT_EQ(result, "dog cat");
}

// Counts calls so that a registered toolbox is seen to be the one in use.
class TCountingToolbox : public TppTextSearchToolbox {
 public:
  void FindText(const String& aLine, const String& aSearchText, bool aCaseSensitive, bool aWholeWord,
                Integer& aPosition, Integer aStart) override {
    ++Calls;
    TppTextSearchToolbox::FindText(aLine, aSearchText, aCaseSensitive, aWholeWord, aPosition, aStart);
  }
  int Calls = 0;
};

TEST(TextSearchToolbox, RegistryServesTheRegisteredToolboxThenThePlainOneAgain) {
  auto owned = std::make_unique<TCountingToolbox>();
  TCountingToolbox* counting = owned.get();
  TppTextSearchToolboxRegistry::RegisterToolbox(std::move(owned));
  AllMatches("cat", "cat", false, false);
  EXPECT_EQ(counting->Calls, 2);
  TppTextSearchToolboxRegistry::UnRegisterToolbox();
  EXPECT_EQ(dynamic_cast<TCountingToolbox*>(&TppTextSearchToolboxRegistry::GetToolbox()), nullptr);
}

TEST(TextSearchToolbox, FindRichTextUsesTheEditsOwnFind) {
  EnsureGuiApplication();
  TForm form(nullptr);
  auto* edit = new TRichEdit(&form);
  edit->SetParent(&form);
  edit->SetText("Cat cat");
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  EXPECT_EQ(toolbox.FindRichText(edit, "cat", 1, 6, false, false), 4);
  EXPECT_EQ(toolbox.FindRichText(edit, "Cat", 1, 6, false, true), -1);
  EXPECT_EQ(toolbox.FindRichText(edit, "Cat", 0, 7, true, true), 0);
}

TEST(TextSearchToolbox, LineHeightTakesTheMeasuredPitchOnlyWithinTenPerCent) {
  EnsureGuiApplication();
  TBitmap bitmap(10, 10);
  TCanvas* canvas = bitmap.Canvas();
  TppDrawText memo(nullptr);
  memo.SetIsMemo(true);
  memo.Font()->SetName("Arial");
  memo.Font()->SetSize(14);
  memo.WrappedText()->Add("one");
  memo.WrappedText()->Add("two");
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();

  // The pitch the font gives: an empty rectangle is far off any font's pitch.
  memo.SetDrawRect(TRect{0, 0, 100, 0});
  const Integer fontPitchMM = toolbox.CalculateLineHeight(&memo, canvas, 1.0);
  canvas->Font()->Assign(memo.Font());
  const TTextMetric metrics = canvas->TextMetrics();
  const Integer font = metrics.tmHeight;  // a memo without leading adds nothing
  ASSERT_GE(font, 15);  // 10 % of it is at least one pixel and less than three
  ASSERT_LT(font, 30);
  EXPECT_EQ(fontPitchMM, ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(font)));

  memo.SetDrawRect(TRect{0, 10, 100, 10 + 2 * (font + 1)});
  EXPECT_EQ(toolbox.CalculateLineHeight(&memo, canvas, 1.0),
            ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(font + 1)));
  memo.SetDrawRect(TRect{0, 10, 100, 10 + 2 * (font + 3)});
  EXPECT_EQ(toolbox.CalculateLineHeight(&memo, canvas, 1.0), fontPitchMM);

  EXPECT_EQ(RaisedMessage<ESearchError>([&] { toolbox.CalculateLineHeight(&memo, nullptr, 1.0); }),
            "TppTextMetrics.CalculateLineHeight: Must assign current canvas before calling this routine.");
}

}  // namespace
