// Components changed by event handlers while their page is generated: a group footer that
// colours its text in BeforeGenerate keeps the run and prints in the colour it was given.
#include <gtest/gtest.h>

#include "platform/gui/Colors.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/GroupTestKit.h"

namespace {

class ChangesWhileGenerating : public GroupPagesFixture {
 protected:
  ChangesWhileGenerating() { EnsureGuiApplication(); }
};

// Alternates the colour of a label each time its band is about to be generated.
struct AlternatingColour : TObject {
  TppLabel* label = nullptr;
  int calls = 0;
  void Handle(TObject*) { label->Font()->SetColor(++calls % 2 ? clRed : clBlack); }
};

TEST_F(ChangesWhileGenerating, AFooterColouredBeforeItsGenerationKeepsTheRun) {
  UseRows({"A", "A", "B"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  auto* label = new TppLabel(&form);
  label->SetBand(group->FooterBand());
  label->SetAutoSize(false);
  label->SetCaption("Sum");
  label->SetBounds(0, 0, 20000, 5000);
  AlternatingColour colouring;
  colouring.label = label;
  group->FooterBand()->BeforeGenerate = TNotifyEvent(&colouring, &AlternatingColour::Handle);

  device->Clear();
  report->Reset();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Sum Ah3 R3 Af3 Sum");
  std::vector<std::string> colours;
  for (const std::string& page : FinalPages())
    for (std::size_t at = page.find("text=\"Sum\""); at != std::string::npos; at = page.find("text=\"Sum\"", at + 1))
      colours.push_back(page.substr(page.find(" $", at) + 1, 7));
  EXPECT_EQ(colours, (std::vector<std::string>{"$0000FF", "$000000"}));
  // Its size is the one it was given: no sizing while the page is generated.
  EXPECT_EQ(label->mmHeight(), 5000);
}

}  // namespace
