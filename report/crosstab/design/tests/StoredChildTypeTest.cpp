// Crosstab definitions stored with a ChildType their class cannot have, each followed by a
// property the reader does not know: opened as a layout (the read error answered Cancel or
// Ignore) and pasted in the designer. A refused kind names the definition; a load that fails
// leaves the report as it was and nothing pointing at a freed definition (the run is under
// ASan); an ignored one keeps the definition's own kind and the load goes on, whether the class
// publishes ChildType (the totals) or reads it from older streams.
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
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/tests/CrossTabReadBench.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateDialogs.h"

namespace {

struct DefinitionKind {
  const char* className;
  std::set<Integer> kinds;  // the ChildTypes the class can have
  // The objects the definition sits in, outermost first, after the crosstab.
  std::vector<const char*> around;
};

const DefinitionKind kKinds[] = {
    {"TppColumnDef", {ctctColumnDef}, {}},
    {"TppRowDef", {ctctRowDef}, {}},
    {"TppValueDef", {ctctValueDef}, {}},
    {"TppValueCaptionDef", {ctctValueCaptionDef}, {"object TppValueDef"}},
    {"TppTotalDef", {ctctTotalDef}, {"object TppGrandTotal\r\nChildType = 6"}},
    {"TppTotalCaptionDef", {ctctTotalCaptionDef}, {"object TppGrandTotal\r\nChildType = 6"}},
    {"TppSubTotal", {ctctSubTotal}, {"object TppColumnDef"}},
    {"TppGrandTotal", {ctctColumnGrandTotal, ctctRowGrandTotal}, {}},
};

// Every kind there is, and two that are none.
std::vector<Integer> WrongChildTypes(const DefinitionKind& aKind) {
  std::vector<Integer> wrong{-1, ctctValueCaptionDef + 1};
  for (Integer type = ctctColumnDef; type <= ctctValueCaptionDef; ++type)
    if (!aKind.kinds.count(type)) wrong.push_back(type);
  return wrong;
}

String CrossTabText(const DefinitionKind& aKind, Integer aChildType) {
  String text = "object ppCrossTab1: TppCrossTab\r\nUserName = 'CrossTab1'\r\nBandType = 4\r\n";
  for (const char* outer : aKind.around) text += String(outer) + "\r\n";
  text += String("object ") + aKind.className + "\r\nChildType = " + IntToStr(aChildType) + "\r\nBogus = 1\r\nend\r\n";
  for (std::size_t i = 0; i < aKind.around.size(); ++i) text += "end\r\n";
  return text + "end\r\n";
}

String LayoutText(const DefinitionKind& aKind, Integer aChildType) {
  return "object rptMain: TppReport\r\nobject ppDetailBand1: TppDetailBand\r\n" + CrossTabText(aKind, aChildType) +
         "end\r\nend\r\n";
}

// Every definition in the crosstab's tree.
void CollectDefinitions(TComponent* aParent, TComponent* aRoot, std::vector<TppRelative*>& aFound) {
  aParent->GetChildren(
      [&](TComponent* child) {
        if (auto* relative = dynamic_cast<TppRelative*>(child)) {
          aFound.push_back(relative);
          CollectDefinitions(relative, aRoot, aFound);
        }
      },
      aRoot);
}

const DefinitionKind* KindOf(const TppRelative* aDefinition) {
  for (const DefinitionKind& kind : kKinds)
    if (aDefinition->ClassName() == kind.className) return &kind;
  return nullptr;
}

class StoredChildType : public CrossTabReadBench {};

TEST_F(StoredChildType, AWrongKindIsRefusedNamingTheDefinitionAndAFailedLoadKeepsTheLayout) {
  for (const TModalResult answer : {mrCancel, mrIgnore})
    for (const DefinitionKind& kind : kKinds)
      for (const Integer childType : WrongChildTypes(kind)) {
        SCOPED_TRACE(String(kind.className) + " ChildType " + IntToStr(childType) +
                     (answer == mrCancel ? " Cancel" : " Ignore"));
        const std::vector<TppBand*> before = Bands();
        std::vector<String> messages;
        TModalResponderScope responder([&](TModalRequest& r) {
          auto* dialog = dynamic_cast<TppTemplateErrorDialog*>(r.Subject);
          ASSERT_NE(dialog, nullptr) << r.Caption;
          messages.push_back(dialog->GetMessage());
          (answer == mrIgnore ? dialog->btnIgnore : dialog->btnCancel)->Click();
        });
        const String named = String(kind.className) + " cannot have ChildType " + IntToStr(childType);
        const String error = LoadLayout(LayoutText(kind, childType));
        if (answer == mrCancel) {
          ASSERT_EQ(messages.size(), 1u);
          EXPECT_NE(messages[0].find(named), String::npos) << messages[0];
          EXPECT_FALSE(error.empty());
          EXPECT_EQ(Bands(), before) << "the layout as it was";
          continue;
        }
        EXPECT_TRUE(error.empty()) << error;
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find(named), String::npos) << messages[0];
        EXPECT_NE(messages[1].find("Bogus"), String::npos) << messages[1];
        auto* crossTab = dynamic_cast<TppCrossTab*>(owner_.FindComponent("ppCrossTab1"));
        ASSERT_NE(crossTab, nullptr);
        std::vector<TppRelative*> definitions;
        CollectDefinitions(crossTab, &owner_, definitions);
        EXPECT_TRUE(std::any_of(definitions.begin(), definitions.end(),
                                [&](TppRelative* d) { return d->ClassName() == kind.className; }));
        for (TppRelative* definition : definitions) {
          const DefinitionKind* own = KindOf(definition);
          ASSERT_NE(own, nullptr) << definition->ClassName();
          EXPECT_EQ(own->kinds.count(definition->ChildType()), 1u)
              << definition->ClassName() << " kept ChildType " << definition->ChildType();
        }
      }
}

TEST_F(StoredChildType, APastedBlockWithAWrongKindIsRefusedAndPastesNothing) {
  TppDesignerWindow* w = Open();
  std::vector<String> asked;
  TModalResponderScope responder([&](TModalRequest& r) { asked.push_back(r.Caption); });
  for (const DefinitionKind& kind : kKinds)
    for (const Integer childType : WrongChildTypes(kind)) {
      SCOPED_TRACE(String(kind.className) + " ChildType " + IntToStr(childType));
      PutBlockOnClipboard(CrossTabText(kind, childType));
      report_->SetModified(false);
      w->MenuItemNamed("mniEdit")->Click();
      TMenuItem* paste = w->MenuItemNamed("mniEditPaste");
      ASSERT_TRUE(paste->Enabled());
      String error;
      try {
        paste->Click();
      } catch (const Exception& e) {
        error = e.Message();
      }
      EXPECT_NE(error.find(String(kind.className) + " cannot have ChildType " + IntToStr(childType)), String::npos)
          << error;
      EXPECT_EQ(owner_.FindComponent("ppCrossTab1"), nullptr);
      EXPECT_EQ(detail_->GetObjectCount(), 0);
      EXPECT_FALSE(report_->Modified());
    }
  EXPECT_TRUE(asked.empty()) << "a paste asks nothing";
}

}  // namespace
