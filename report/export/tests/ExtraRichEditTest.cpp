// The plain text of a rich-text item's character range, on the GUI thread and on a worker.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExtraRichEdit.h"

namespace {

class TTestRichEdit : public TExtraRichEdit {
 public:
  using TExtraRichEdit::TExtraRichEdit;
  String GetRTF() override { return String(); }
};

// Hello, its paragraph mark at 5, World from 6 to 10 and its mark at 11, End from 12.
const String kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par World\\par End\\par}";

String TextOf(Integer start, Integer end) {
  TStringStream rtf(kRtf);
  TTestRichEdit edit(&rtf);
  edit.StartCharPos = start;
  edit.EndCharPos = end;
  edit.Width = 50000;
  return edit.GetText();
}

TEST(ExtraRichEditTest, TheRangeIsCutAndParagraphsEndInCRLF) {
  EnsureGuiApplication();
  const struct {
    Integer Start, End;
    const char* Text;
  } cases[] = {
      {6, 11, "World\r\n"},  // ends in a paragraph break: CR LF, not CR CR LF
      {0, 4, "Hello"},
      {2, 7, "llo\r\nWo"},
      {12, 100, "End"},
      {0, 100, "Hello\r\nWorld\r\nEnd"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.Start, c.End), c.Text) << c.Start << ".." << c.End;
}

TEST(ExtraRichEditTest, AWorkerThreadGetsTheSameTextAndMakesNoWidget) {
  EnsureGuiApplication();
  const auto widgetsBefore = QApplication::allWidgets().size();
  String onWorker;
  std::thread worker([&] { onWorker = TextOf(6, 11); });
  worker.join();
  EXPECT_EQ(onWorker, TextOf(6, 11));
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
}

}  // namespace
