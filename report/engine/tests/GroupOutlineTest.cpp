// A group's place in the outline tree (the report, then each group inside the one before),
// its outline settings, its description and the designer's notice of a new group order.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Lists.h"
#include "report/engine/Cache.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/foundation/OutlineSettings.h"

namespace {

// Copies the participant's outline list into a typed vector, so that a test can compare the order
// and the identity of the children with ==. The cast fits only entries stored as TComponent
// pointers. The list stays with the participant and is not freed here.
std::vector<TComponent*> Children(IppOutlineParticipant* aParticipant) {
  std::vector<TComponent*> children;
  TList* list = aParticipant->GetOutlineChildren();
  for (int i = 0; i < list->Count(); ++i) children.push_back(static_cast<TComponent*>(list->Get(i)));
  return children;
}

// Groups take their index in the order they are added: outer is group 0 and inner is group 1. A
// test that adds a further group gets index 2, and so a third level of the outline.
class GroupOutline : public GroupPagesFixture {
 protected:
  GroupOutline() {
    EnsureGuiApplication();
    UseRows({"AX", "AY", "BX"});
    outer = AddGroup("A");
    inner = AddGroup("B");
    AddDetail();
  }

  TppGroup* outer = nullptr;
  TppGroup* inner = nullptr;
};

TEST_F(GroupOutline, EachGroupHangsBelowTheParticipantBeforeIt) {
  auto* innermost = AddGroup("C");
  // This group is owned by the form but never given to a report, so it has neither a parent nor
  // children in the outline.
  auto* loose = new TppGroup(&form);
  struct Case {
    const char* name;
    IppOutlineParticipant* participant;
    std::vector<TComponent*> children;
    TComponent* parent;
  };
  const Case cases[] = {
      {"report", report, {outer}, nullptr},
      {"outer", outer, {inner}, report},
      {"inner", inner, {innermost}, outer},
      // The innermost group would hold the detail band's subreports; there are none.
      {"innermost", innermost, {}, inner},
      {"without report", loose, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Children(c.participant), c.children);
    // Asked twice: the list is refilled, not appended to.
    EXPECT_EQ(Children(c.participant), c.children);
    EXPECT_EQ(c.participant->GetOutlineParent(), c.parent);
  }

  // A new order gives a new tree.
  report->MoveGroup(innermost, 0);
  // Moving the last group to index 0 turns outer, inner, innermost into innermost, outer, inner.
  // The report now holds innermost, and inner, now the last group, ends the chain without
  // children.
  EXPECT_EQ(Children(report), std::vector<TComponent*>{innermost});
  EXPECT_EQ(Children(innermost), std::vector<TComponent*>{outer});
  EXPECT_EQ(Children(inner), std::vector<TComponent*>{});
  EXPECT_EQ(inner->GetOutlineParent(), outer);
  EXPECT_EQ(outer->GetOutlineParent(), innermost);
  // The search from the report finds no owner for a group that does not belong to it.
  EXPECT_EQ(TppCustomReport::FindOutlineOwner(report, loose), nullptr);
}

// Changing an outline setting of a group or of the report must drop the cached pages, since they
// were generated under the old setting. Only the change on the report itself also marks the report
// modified.
TEST_F(GroupOutline, ChangedOutlineSettingsDiscardTheSavedPages) {
  struct Case {
    const char* name;
    TppOutlineSettings* settings;
    bool marksModified;
  };
  const Case cases[] = {
      {"group", inner->OutlineSettings(), false},
      {"report", report->OutlineSettings(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case generates the pages anew because the case before it discarded them. Without saved
    // pages at this point the later check for -1 would prove nothing.
    RequestPages(psAll);
    ASSERT_GE(report->CacheManager()->LastSavedPage(), 0);
    // Cleared after the pages are generated, so that the flag read below can only come from the
    // change of the setting.
    report->SetModified(false);
    // Inverting the current value makes this a real change whatever the setting was before.
    c.settings->SetCreateNode(!c.settings->CreateNode());
    EXPECT_EQ(report->CacheManager()->LastSavedPage(), -1);
    EXPECT_EQ(report->Modified(), c.marksModified);
  }
  // The setter copies into the group's own settings.
  TppOutlineSettings source(nullptr);
  // The loop above inverted inner's CreateNode once, from its default of true to false. Reading
  // true after the assignment therefore shows that the value was copied. The source lives on the
  // stack, so a group that kept its pointer would be left with a dangling one.
  source.SetCreateNode(true);
  inner->SetOutlineSettings(&source);
  EXPECT_NE(inner->OutlineSettings(), &source);
  EXPECT_TRUE(inner->OutlineSettings()->CreateNode());
  EXPECT_EQ(inner->GetOutlineSettings(), inner->OutlineSettings());
}

// The description is built from the zero-based group index and the break. A plain field shows its
// name, while a custom field shows the text component's user name and caption, here "Region:
// North" and not "lblRegion".
TEST_F(GroupOutline, DescriptionNamesTheGroupAndItsBreak) {
  auto* label = new TppLabel(&form);
  label->SetName("lblRegion");
  label->SetUserName("Region");
  label->SetCaption("North");
  label->SetBand(detail);
  inner->SetBreakType(btCustomField);
  // The label must already have its name and band here, because a break name that matches no text
  // component is not kept.
  inner->SetBreakName("lblRegion");
  auto* unnamed = AddGroup("C");
  // With no break name set, the prefix and the index still appear, with nothing after the colon.
  unnamed->SetBreakType(btCustomField);
  auto* loose = new TppGroup(&form);
  const std::pair<TppGroup*, String> cases[] = {
      {outer, "Group [0]: F0"},
      {inner, "Group [1]: Region: North"},
      {unnamed, "Group [2]: "},
      {loose, ""},
  };
  for (const auto& [group, expected] : cases) EXPECT_EQ(group->GetDescription(), expected);
}

// A designer stand-in: records the report messages it receives.
class TDesignerRecorder : public TCustomControl {
  KOVAR_CLASS(TDesignerRecorder, TCustomControl)
  using OwnerType = TComponent;

 public:
  explicit TDesignerRecorder(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Keeps only order notices that carry the designer's parameter, and takes the band from LParam.
  // Every message still goes on to the base class. The stored pointers are only compared, not
  // followed.
  void WndProc(TMessage& Message) override {
    if (Message.WParam == ppDesignerMessageParam && Message.Msg == ppDesignerMsg::ComponentOrderChanged)
      heard.push_back(reinterpret_cast<TppBand*>(Message.LParam));
    TCustomControl::WndProc(Message);
  }
  std::vector<TppBand*> heard;
};

// The notices come one per band, header before footer, in the new group order. After the move
// inner's two bands come first. After inner is deleted only outer's two are reported, so the
// designer is not handed a band of the deleted group.
TEST_F(GroupOutline, TheDesignerHearsOfTheGroupBandsAfterAGroupMovesOrGoes) {
  auto designer = std::make_unique<TDesignerRecorder>(nullptr);
  report->SetReportDesigner(designer.get());
  report->MoveGroup(inner, 0);
  using Bands = std::vector<TppBand*>;
  EXPECT_EQ(designer->heard, (Bands{inner->HeaderBand(), inner->FooterBand(), outer->HeaderBand(),
                                    outer->FooterBand()}));
  designer->heard.clear();
  delete inner;
  EXPECT_EQ(designer->heard, (Bands{outer->HeaderBand(), outer->FooterBand()}));
  // The designer is destroyed at the end of this test, before the fixture's report, so the report
  // must let go of it first.
  report->SetReportDesigner(nullptr);
}

TEST(GroupOutlineStream, OutlineSettingsAndThePseudoPropertiesStreamOutAndBack) {
  PrepareStreaming();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  auto* plain = new TppGroup(form.get());
  plain->SetName("ppGroup1");
  plain->SetReport(report);
  auto* hidden = new TppGroup(form.get());
  hidden->SetName("ppGroup2");
  hidden->SetReport(report);
  // CreateNode defaults to true, so this group alone has an outline setting that gets written.
  hidden->OutlineSettings()->SetCreateNode(false);

  const String text = ComponentToText(form.get());
  // Without an ancestor the pseudo-properties are written even at their defaults; the
  // outline settings only when they differ from theirs.
  const std::size_t plainAt = text.find("object ppGroup1");
  // Cuts out the text from ppGroup1 up to ppGroup2. Otherwise the check that OutlineSettings is
  // absent would find the line written for the second group.
  const String plainText = text.substr(plainAt, text.find("object ppGroup2") - plainAt);
  EXPECT_NE(plainText.find("      mmNewColumnThreshold = 0\r\n"), String::npos) << plainText;
  EXPECT_NE(plainText.find("      mmNewPageThreshold = 0\r\n"), String::npos) << plainText;
  EXPECT_NE(plainText.find("      DataPipelineName = ''\r\n"), String::npos) << plainText;
  EXPECT_EQ(plainText.find("OutlineSettings"), String::npos) << plainText;
  EXPECT_NE(text.find("      OutlineSettings.CreateNode = False\r\n"), String::npos) << text;

  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* loaded = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetGroupCount(), 2);
  // Nothing was written for this group, so the value comes from the default of a newly created
  // one.
  EXPECT_TRUE(loaded->GetGroup(0)->OutlineSettings()->CreateNode());
  EXPECT_FALSE(loaded->GetGroup(1)->OutlineSettings()->CreateNode());
  // Reading the settings is no change: the loaded report is not marked modified.
  EXPECT_FALSE(loaded->Modified());
  // Writing the loaded form again must give the same text, which also covers properties not
  // checked one by one.
  EXPECT_EQ(ComponentToText(again.get()), text);
}

}  // namespace
