// Stored objects of which a parent holds one of a kind: a second one read replaces the first,
// and the first is freed in the middle of the read. Each pair is opened as a layout (without an
// error, and with an error after it answered Cancel or Ignore) and pasted in the designer. The run
// is under ASan: nothing may reach the freed object afterwards (told it is loaded, freed again
// when a read is undone). A load that goes through keeps the one read last.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "platform/components/ObjectText.h"
#include "platform/gui/Button.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/design/tests/CrossTabReadBench.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateDialogs.h"

namespace {

struct ReplacedSibling {
  const char* what;
  // The objects the pair sits in, outermost first.
  std::vector<const char*> around;
  // The pair's class and the properties that give it its kind.
  const char* pair;
  // The objects around sit in the detail band (a crosstab); otherwise straight in the report.
  bool inBand;
};

const char* const kCrossTab = "object ppCrossTab1: TppCrossTab\r\nUserName = 'CrossTab1'\r\nBandType = 4";
const char* const kDataModule = "object daDataModule1: TdaDataModule";
const char* const kDataView = "object daView1: TdaQueryDataView\r\nUserName = 'View1'";
const char* const kTable = "object daTable1: TdaTable\r\nChildType = 5\r\nTableName = 'T'\r\nSQLAlias = 'T'";

const ReplacedSibling kSiblings[] = {
    {"grand total's caption", {kCrossTab, "object TppGrandTotal\r\nChildType = 6"}, "TppTotalCaptionDef", true},
    {"grand total's total", {kCrossTab, "object TppGrandTotal\r\nChildType = 6"}, "TppTotalDef", true},
    {"row grand total's total", {kCrossTab, "object TppGrandTotal\r\nChildType = 7"}, "TppTotalDef", true},
    {"subtotal's caption",
     {kCrossTab, "object TppColumnDef\r\nFieldName = 'A'", "object TppSubTotal\r\nChildType = 5"},
     "TppTotalCaptionDef",
     true},
    {"subtotal's total",
     {kCrossTab, "object TppRowDef\r\nFieldName = 'A'", "object TppSubTotal\r\nChildType = 5"},
     "TppTotalDef",
     true},
    {"value's caption", {kCrossTab, "object TppValueDef\r\nFieldName = 'A'"}, "TppValueCaptionDef", true},
    {"join's own field",
     {kDataModule, kDataView, "object daSQL1: TdaSQL", kTable, "object daJoin1: TdaTableJoin\r\nChildType = 6"},
     "TdaField\r\nChildType = 3",
     false},
    {"join's other field",
     {kDataModule, kDataView, "object daSQL1: TdaSQL", kTable, "object daJoin1: TdaTableJoin\r\nChildType = 6"},
     "TdaField\r\nChildType = 4",
     false},
    {"link's master field",
     {kDataModule, kDataView, "object daSQL1: TdaSQL", "object daLink1: TdaSQLLink\r\nChildType = 9"},
     "TdaField\r\nChildType = 10",
     false},
    {"link's detail field",
     {kDataModule, kDataView, "object daSQL1: TdaSQL", "object daLink1: TdaSQLLink\r\nChildType = 9"},
     "TdaField\r\nChildType = 11",
     false},
    {"criterion's field",
     {kDataModule, kDataView, "object daSQL1: TdaSQL", "object daCriteria1: TdaCriteria\r\nChildType = 7"},
     "TdaField\r\nFieldName = 'A'",
     false},
    {"view's query", {kDataModule, kDataView}, "TdaSQL", false},
    {"report's parameters", {}, "TppParameterList", false},
};

// The pair, named so that what is kept shows which; Bogus (a property no class has) makes the
// second one's read fail after the first is gone.
String PairText(const ReplacedSibling& aCase, bool aBogus) {
  String text;
  for (const char* name : {"dupFirst", "dupSecond"}) {
    text += String("object ") + name + ": " + aCase.pair + "\r\n";
    if (aBogus && String(name) == "dupSecond") text += "Bogus = 1\r\n";
    text += "end\r\n";
  }
  return text;
}

// The objects around the pair with the pair inside: what a paste holds.
String BlockText(const ReplacedSibling& aCase, bool aBogus) {
  String text;
  for (const char* outer : aCase.around) text += String(outer) + "\r\n";
  text += PairText(aCase, aBogus);
  for (std::size_t i = 0; i < aCase.around.size(); ++i) text += "end\r\n";
  return text;
}

String LayoutText(const ReplacedSibling& aCase, bool aBogus) {
  const String block = BlockText(aCase, aBogus);
  return "object rptMain: TppReport\r\nobject ppDetailBand1: TppDetailBand\r\n" + (aCase.inBand ? block : String()) +
         "end\r\n" + (aCase.inBand ? String() : block) + "end\r\n";
}

// Whether a component of the name is in the report's tree of stored objects.
bool InTree(TComponent* aParent, TComponent* aRoot, const String& aName) {
  bool found = false;
  aParent->GetChildren(
      [&](TComponent* child) {
        if (!found) found = child->Name() == aName || InTree(child, aRoot, aName);
      },
      aRoot);
  return found;
}

class ReplacedSiblingRead : public CrossTabReadBench {
 protected:
  std::set<TComponent*> Owned() const {
    std::set<TComponent*> owned;
    for (int i = 0; i < owner_.ComponentCount(); ++i) owned.insert(owner_.Components(i));
    return owned;
  }
  // What a paste left in the form: one freed may free others.
  void FreeAllBut(const std::set<TComponent*>& aKept) {
    for (;;) {
      const std::set<TComponent*> owned = Owned();
      auto added = std::find_if(owned.begin(), owned.end(), [&](TComponent* c) { return !aKept.count(c); });
      if (added == owned.end()) return;
      delete *added;
    }
  }
};

enum class Answer { None, Cancel, Ignore };

TEST_F(ReplacedSiblingRead, AnOpenedLayoutKeepsTheSecondOrIsUndoneWithoutTouchingTheFirst) {
  for (const Answer answer : {Answer::None, Answer::Cancel, Answer::Ignore})
    for (const ReplacedSibling& sibling : kSiblings) {
      SCOPED_TRACE(String(sibling.what) +
                   (answer == Answer::None ? " no error" : answer == Answer::Cancel ? " Cancel" : " Ignore"));
      const std::vector<TppBand*> before = Bands();
      std::vector<String> messages;
      TModalResponderScope responder([&](TModalRequest& r) {
        auto* dialog = dynamic_cast<TppTemplateErrorDialog*>(r.Subject);
        ASSERT_NE(dialog, nullptr) << r.Caption;
        messages.push_back(dialog->GetMessage());
        (answer == Answer::Ignore ? dialog->btnIgnore : dialog->btnCancel)->Click();
      });
      const String error = LoadLayout(LayoutText(sibling, answer != Answer::None));
      if (answer == Answer::None) {
        EXPECT_TRUE(messages.empty());
      } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Bogus"), String::npos) << messages[0];
      }
      if (answer == Answer::Cancel) {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Bands(), before) << "the layout as it was";
        continue;
      }
      EXPECT_TRUE(error.empty()) << error;
      EXPECT_TRUE(InTree(report_, &owner_, "dupSecond"));
      EXPECT_FALSE(InTree(report_, &owner_, "dupFirst"));
    }
}

TEST_F(ReplacedSiblingRead, APastedBlockKeepsTheSecondOrIsUndoneWithoutTouchingTheFirst) {
  TppDesignerWindow* w = Open();
  std::vector<String> asked;
  TModalResponderScope responder([&](TModalRequest& r) { asked.push_back(r.Caption); });
  for (const bool bogus : {false, true})
    for (const ReplacedSibling& sibling : kSiblings) {
      if (sibling.around.empty()) continue;  // a pair with nothing around it has no parent to replace in
      SCOPED_TRACE(String(sibling.what) + (bogus ? " with an error" : ""));
      const std::set<TComponent*> before = Owned();
      PutBlockOnClipboard(BlockText(sibling, bogus));
      w->MenuItemNamed("mniEdit")->Click();
      TMenuItem* paste = w->MenuItemNamed("mniEditPaste");
      ASSERT_TRUE(paste->Enabled());
      String error;
      try {
        paste->Click();
      } catch (const Exception& e) {
        error = e.Message();
      }
      if (bogus) {
        EXPECT_NE(error.find("Bogus"), String::npos) << error;
      } else {
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(owner_.FindComponent("dupFirst"), nullptr);
      }
      w->Design().ClearSelection(false);
      FreeAllBut(before);
    }
  EXPECT_TRUE(asked.empty()) << "a paste asks nothing";
}

}  // namespace
