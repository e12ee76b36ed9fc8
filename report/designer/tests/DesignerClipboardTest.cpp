// Cut, copy, paste and undelete on the designer window offscreen, through the process's real
// clipboard: the cascade, renaming, bands, regions and pipelines of pasted components, the
// byte count beside the clipboard's block, the guards, and the Edit menu serving the edit
// toolbar's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBText.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Drives the designer window's delete, undelete and clipboard commands, some directly through
// Edit() and some through the Edit menu, and reads the outcome from the selection, the owner's
// component list and the clipboard. A test places labels on the bands, selects them, runs a
// command and then finds the new components through Selected(), because paste and undelete leave
// what they made selected. The clipboard is shared by the whole process, so the fixture empties it
// before and after a test. The labels' 40 by 16 size and the band heights set here are what the
// expected positions are worked out from.
class DesignerClipboardTest : public DesignerWindowBench {
 protected:
  // The base goes first because it provides the bands whose heights are set here. The header's 120
  // leaves room for the whole cascade (the third copy ends at 74 + 16 = 90), while the detail's 60
  // is low enough for the clamping test to reach its bottom.
  void SetUp() override {
    DesignerWindowBench::SetUp();
    Clipboard()->Clear();
    header_->SetSpHeight(120);
    detail_->SetSpHeight(60);
  }
  void TearDown() override {
    DesignerWindowBench::TearDown();
    Clipboard()->Clear();
  }
  // The bounds are set again after Add so that a label is exactly 40 by 16. The clamping test
  // depends on both numbers: width - 40 at the right edge and 60 - 16 at the bottom.
  TppLabel* AddLabel(TppBand* aBand, const char* aName, const char* aCaption, Integer aLeft, Integer aTop) {
    TppLabel* label = Add(aBand, aName, aLeft, aTop);
    label->SetCaption(aCaption);
    label->SetSpBounds(aLeft, aTop, 40, 16);
    return label;
  }
  TMenuItem* Item(const char* aName) { return window_->MenuItemNamed(aName); }
  // Clicks the Edit menu before the entry, as a user would. Tests that read an entry's caption or
  // enabled state click mniEdit first too, since the state of the entries is judged after the menu
  // is opened.
  void Choose(const char* aItem) {
    Item("mniEdit")->Click();
    Item(aItem)->Click();
  }
  // The pair the designer leaves on the clipboard: the block and the count as text.
  static std::vector<Byte> Block() { return Clipboard()->GetAsHandle(ppPPDataClipboardFormat()); }
  // Both formats are set inside one Open and Close, so they stand on the clipboard as a pair. A
  // null count leaves the text out altogether, which differs from a count that is no number.
  static void PutOnClipboard(const std::vector<Byte>& aBlock, const String* aCount) {
    Clipboard()->Open();
    Clipboard()->SetAsHandle(ppPPDataClipboardFormat(), aBlock);
    if (aCount) Clipboard()->SetAsText(*aCount);
    Clipboard()->Close();
  }
  // Takes the names of everything owner_ owns, on whatever band it lies, because component names
  // have to be unique within their owner.
  std::set<String> Names() const {
    std::set<String> names;
    for (int i = 0; i < owner_.ComponentCount(); ++i) names.insert(owner_.Components(i)->Name());
    return names;
  }
  std::vector<TppComponent*> Selected() const { return window_->Design().Selection(); }
};

// One copy serves three pastes, and each lands 8 pixels beyond the one before it rather than 8
// beyond the original: 100, 50 gives 108, 58, then 116, 66, then 124, 74.
TEST_F(DesignerClipboardTest, PastesCascadeByEightWithNewNamesAndCaptionsThatFollowThem) {
  TppLabel* label = AddLabel(header_, "Label1", "Label1", 100, 50);
  TppLabel* total = AddLabel(header_, "Label2", "Total", 10, 10);
  TppDesignerWindow* w = Open();
  Select({label});
  w->Edit().CopyToClipboard();
  const std::vector<Byte> block = Block();
  // Four signature bytes and the closing zero are the least a block can hold. The assert also
  // keeps the reads of begin() + 4 and back() below within the block.
  ASSERT_GE(block.size(), 5u);
  EXPECT_EQ(String(block.begin(), block.begin() + 4), "TPF0");
  EXPECT_EQ(block.back(), 0) << "the list end closes the block";
  // The count covers the whole block, closing zero included.
  EXPECT_EQ(Clipboard()->AsText(), IntToStr(static_cast<Integer>(block.size())));
  // Cleared after the copy, so that the Modified check after the loop can only be met by the
  // pastes.
  report_->SetModified(false);
  const TPoint expected[] = {{108, 58}, {116, 66}, {124, 74}};
  // The set grows with each paste, so a copy must differ from the earlier copies as well as from
  // the original labels.
  std::set<String> names = Names();
  for (const TPoint& at : expected) {
    w->Edit().PasteFromClipboard();
    ASSERT_EQ(Selected().size(), 1u);
    auto* copy = dynamic_cast<TppLabel*>(Selected().front());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, label);
    EXPECT_EQ(copy->spLeft(), at.X);
    EXPECT_EQ(copy->spTop(), at.Y);
    EXPECT_EQ(copy->Band(), header_);
    EXPECT_EQ(names.count(copy->Name()), 0u) << copy->Name() << " was taken";
    names.insert(copy->Name());
    EXPECT_NE(copy->UserName(), "Label1");
    EXPECT_EQ(copy->Caption(), copy->UserName());
    EXPECT_EQ(copy->Flags() & 32, 0) << "cleared once loaded";
  }
  EXPECT_TRUE(report_->Modified());
  EXPECT_EQ(label->Caption(), "Label1");

  // A caption without the class's base stays as it was.
  Select({total});
  w->Edit().CopyToClipboard();
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_NE(Selected().front(), total);
  EXPECT_EQ(dynamic_cast<TppLabel*>(Selected().front())->Caption(), "Total");
  // A fresh copy starts the cascade over: 10 + 8 = 18. Had the steps of the three earlier pastes
  // been carried on, this would be 10 + 32 = 42.
  EXPECT_EQ(Selected().front()->spLeft(), 18);
}

// Region and label are both selected, yet the label must be written only once, as part of the
// region. Written again on its own it would come back twice, and the paste would add three
// components instead of two.
TEST_F(DesignerClipboardTest, ARegionCarriesTheLabelInsideItAndThePasteKeepsItInside) {
  auto* region = Add<TppRegion>(header_, "Region1", 10, 10, 200, 60);
  TppLabel* inside = AddLabel(header_, "Label1", "Inside", 20, 20);
  inside->SetRegion(region);
  TppDesignerWindow* w = Open();
  Select({region, inside});
  TMemoryStream stream;
  w->Edit().WriteSelection(stream);
  const auto* bytes = reinterpret_cast<const char*>(stream.Memory());
  // The length is given explicitly because the stream is binary and may hold zero bytes, at which
  // a plain C string would end.
  const std::string text(bytes, static_cast<std::size_t>(stream.Size()));
  Integer signatures = 0;
  for (std::size_t at = text.find("TPF0"); at != std::string::npos; at = text.find("TPF0", at + 1)) ++signatures;
  EXPECT_EQ(signatures, 1) << "the label travels in the region's stream";

  w->Edit().CopyToClipboard();
  const int before = owner_.ComponentCount();
  w->Edit().PasteFromClipboard();
  EXPECT_EQ(owner_.ComponentCount(), before + 2);
  // Two components were made, but only the region is selected; the label is reached through it.
  ASSERT_EQ(Selected().size(), 1u);
  auto* newRegion = dynamic_cast<TppRegion*>(Selected().front());
  ASSERT_NE(newRegion, nullptr);
  EXPECT_EQ(newRegion->spLeft(), 18);
  EXPECT_EQ(newRegion->spTop(), 18);
  ASSERT_EQ(newRegion->GetObjectCount(), 1);
  TppComponent* newLabel = newRegion->GetObject(0);
  EXPECT_NE(newLabel, inside);
  EXPECT_EQ(newLabel->Region(), newRegion);
  EXPECT_EQ(newLabel->Band(), header_);
  // The label moves by the same 8 pixels as its region, so it stays 10 pixels in from the region's
  // edges: 28 - 18, as 20 - 10 before.
  EXPECT_EQ(newLabel->spLeft(), 28);
  EXPECT_EQ(newLabel->spTop(), 28);
  EXPECT_EQ(region->GetObjectCount(), 1) << "the original keeps its own";
}

// Runs three pastes on one window: into a child report with a band of the same kind, into one
// without it, and back into the main report once the pipeline is gone.
TEST_F(DesignerClipboardTest, APasteInASubreportFindsTheBandOfTheSameKindOrTheFirstAndItsPipelineByName) {
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plCustomers");
  pipeline->SetUserName("plCustomers");
  auto* sub = new TppSubReport(&owner_);
  sub->SetUserName("Orders");
  sub->SetBand(detail_);
  sub->InitNewComponent();
  TppChildReport* child = dynamic_cast<TppChildReport*>(sub->Report());
  ASSERT_NE(child, nullptr);
  // The child report has a detail and a summary band, no header.
  auto* childSummary = new TppSummaryBand(&owner_);
  childSummary->SetReport(child);
  auto* childDetail = new TppDetailBand(&owner_);
  childDetail->SetReport(child);
  // The detail band was made after the summary band, so finding it here shows that the search goes
  // by kind and not by order of creation.
  ASSERT_EQ(child->FindBand(ppBandKindNo::Detail), childDetail);
  childDetail->SetSpHeight(80);
  auto* text = Add<TppDBText>(detail_, "DBText1", 30, 4, 60, 16);
  text->SetDataPipeline(pipeline);
  TppLabel* title = AddLabel(header_, "Label1", "Title", 40, 8);
  TppDesignerWindow* w = Open();

  Select({text});
  w->Edit().CopyToClipboard();
  // Switched between copy and paste: a paste goes into the report that is current at that moment,
  // not the one the block came from.
  w->SetCurrentReport(child);
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  auto* pasted = dynamic_cast<TppDBText*>(Selected().front());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->Band(), childDetail);
  EXPECT_EQ(pasted->DataPipeline(), pipeline);

  // The child report has no header band: the label lands in its first band.
  w->SetCurrentReport(report_);
  Select({title});
  w->Edit().CopyToClipboard();
  w->SetCurrentReport(child);
  ASSERT_EQ(child->FindBand(ppBandKindNo::Header), nullptr);
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  // Compared with GetBand(0) rather than with childSummary or childDetail, because the child
  // report decides for itself which of its bands comes first.
  EXPECT_EQ(Selected().front()->Band(), child->GetBand(0));

  // A pipeline the report cannot reach any more is left unassigned.
  w->SetCurrentReport(report_);
  Select({text});
  w->Edit().CopyToClipboard();
  // Freed after the copy, so the block still refers to a pipeline that no longer exists. The
  // pasted text must end up with null and not with the old pointer.
  delete pipeline;
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  auto* orphan = dynamic_cast<TppDBText*>(Selected().front());
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->DataPipeline(), nullptr);
}

// Each label overshoots in one direction only, so the other coordinate shows the plain offset of
// 8. The right one would reach width - 44 + 8 + 40 = width + 4 and is held at width - 40; the low
// one would reach 40 + 8 + 16 = 64 in a band of 60 and is held at 44.
TEST_F(DesignerClipboardTest, APasteWithTheOffsetStaysInsideTheWorkspaceAndTheBand) {
  TppDesignerWindow* w = Open();
  const Integer width = w->Workspace()->Width();
  // Added after opening because the position is worked out from the workspace's width, which is
  // read from the open window.
  TppLabel* right = AddLabel(header_, "Label1", "Right", width - 44, 10);
  TppLabel* low = AddLabel(detail_, "Label2", "Low", 10, 40);
  TestKit::ProcessMessages();
  Select({right});
  w->Edit().CopyToClipboard();
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected().front()->spLeft(), width - 40);
  EXPECT_EQ(Selected().front()->spTop(), 18);
  Select({low});
  w->Edit().CopyToClipboard();
  w->Edit().PasteFromClipboard();
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_EQ(Selected().front()->spLeft(), 18);
  EXPECT_EQ(Selected().front()->spTop(), 60 - 16);
}

// Notes the components the window reports as destroyed. The pointers serve for comparison only and
// must not be followed, as the components are freed by the time the test looks at them.
struct TClipboardTestDestroyed : TObject {
  std::vector<TComponent*> seen;
  void Destroyed(TObject*, TComponent* aComponent) { seen.push_back(aComponent); }
};

TEST_F(DesignerClipboardTest, DeleteAndUndeleteBringBothBackAndACutIsTakenBackByPasting) {
  TppLabel* one = AddLabel(header_, "Label1", "One", 100, 50);
  TppLabel* two = AddLabel(detail_, "Label2", "Two", 20, 10);
  TppDesignerWindow* w = Open();
  TClipboardTestDestroyed destroyed;
  w->OnDestroyComponent = TppComponentEvent(&destroyed, &TClipboardTestDestroyed::Destroyed);
  Select({one, two});
  report_->SetModified(false);
  w->Edit().DeleteSelection();
  // The components are freed from the end of the selection backwards: one, two were selected, two,
  // one are reported.
  EXPECT_EQ(destroyed.seen, (std::vector<TComponent*>{two, one})) << "the host hears of each freed component once";
  // The recorder is a local of this test while the window lives until TearDown, so the event is
  // taken off before more components are freed.
  w->OnDestroyComponent = TppComponentEvent();
  // The pointers one and two are dangling from here on, so the labels are looked up by name.
  EXPECT_EQ(owner_.FindComponent("Label1"), nullptr);
  EXPECT_EQ(owner_.FindComponent("Label2"), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(report_->Modified());
  EXPECT_TRUE(w->HasState(TppDesignerState::UndeleteAvailable));
  Item("mniEdit")->Click();
  EXPECT_EQ(Item("mniEditUndo")->Caption(), "&Undelete");
  EXPECT_TRUE(Item("mniEditUndo")->Enabled());
  Choose("mniEditUndo");
  auto* back1 = dynamic_cast<TppLabel*>(owner_.FindComponent("Label1"));
  auto* back2 = dynamic_cast<TppLabel*>(owner_.FindComponent("Label2"));
  ASSERT_NE(back1, nullptr);
  ASSERT_NE(back2, nullptr);
  // Undelete restores the old name, band and exact position. Paste, further down, shifts by 8
  // instead.
  EXPECT_EQ(back1->Band(), header_);
  EXPECT_EQ(back1->spLeft(), 100);
  EXPECT_EQ(back1->spTop(), 50);
  EXPECT_EQ(back2->Band(), detail_);
  EXPECT_EQ(back2->spLeft(), 20);
  EXPECT_EQ(back2->spTop(), 10);
  EXPECT_EQ(Selected().size(), 2u);
  // The offer is used up by a single undelete.
  EXPECT_FALSE(w->HasState(TppDesignerState::UndeleteAvailable));
  Item("mniEdit")->Click();
  EXPECT_FALSE(Item("mniEditUndo")->Enabled());

  // Cut: nothing to undelete, Paste brings them back 8 pixels on.
  Choose("mniEditCut");
  EXPECT_EQ(owner_.FindComponent("Label1"), nullptr);
  EXPECT_FALSE(w->HasState(TppDesignerState::UndeleteAvailable));
  Item("mniEdit")->Click();
  EXPECT_FALSE(Item("mniEditUndo")->Enabled());
  EXPECT_TRUE(Item("mniEditPaste")->Enabled());
  Choose("mniEditPaste");
  ASSERT_EQ(Selected().size(), 2u);
  // The cut took the two labels that Undelete had left selected, and the paste keeps their order:
  // the first goes from 100, 50 to 108, 58, the second from 20, 10 to 28, 18.
  EXPECT_EQ(Selected()[0]->spLeft(), 108);
  EXPECT_EQ(Selected()[0]->spTop(), 58);
  EXPECT_EQ(Selected()[1]->Band(), detail_);
  EXPECT_EQ(Selected()[1]->spLeft(), 28);
  EXPECT_EQ(Selected()[1]->spTop(), 18);
}

// What the deleted components came back into may have changed: a rename, a band's new height or
// a band's removal ends the offer.
TEST_F(DesignerClipboardTest, ARenameABandHeightOrABandRemovalEndsTheUndelete) {
  TppLabel* kept = AddLabel(detail_, "Label1", "Kept", 10, 10);
  TppDesignerWindow* w = Open();
  // The changes run in this order on one window, each after a deletion of its own. The deleted
  // label was on the header, so a new height of the detail band or the loss of the footer ends the
  // offer although neither band held it. Removing the footer also nulls the fixture's pointer,
  // which would otherwise dangle.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a label renamed", [&] { kept->SetUserName("Amount"); }},
      {"a band's height changed", [&] { detail_->SetSpHeight(70); }},
      {"a band removed", [&] { delete std::exchange(footer_, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round needs a new label, since the previous one was freed; its name is free again for
    // the same reason.
    Select({AddLabel(header_, "Gone", "Gone", 20, 20)});
    w->Edit().DeleteSelection();
    Item("mniEdit")->Click();
    // Asserted before the change, as finding no offer afterwards would prove nothing if there had
    // been none to begin with.
    ASSERT_TRUE(Item("mniEditUndo")->Enabled());
    c.change();
    EXPECT_FALSE(w->HasState(TppDesignerState::UndeleteAvailable));
    Item("mniEdit")->Click();
    EXPECT_EQ(Item("mniEditUndo")->Caption(), "&Undelete");
    EXPECT_FALSE(Item("mniEditUndo")->Enabled());
  }
}

TEST_F(DesignerClipboardTest, UndeleteGivesNewNamesWhenTheOldOnesWereTakenMeanwhile) {
  TppLabel* one = AddLabel(header_, "Label1", "One", 100, 50);
  TppDesignerWindow* w = Open();
  Select({one});
  w->Edit().DeleteSelection();
  // Takes the name while the deleted label waits to come back. Adding a component does not end the
  // offer, so the undelete still runs and has to choose another name; the position stays 100.
  TppLabel* taker = AddLabel(header_, "Label1", "Taker", 0, 0);
  w->Edit().Undelete();
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_NE(Selected().front(), taker);
  EXPECT_NE(Selected().front()->Name(), "Label1");
  EXPECT_EQ(Selected().front()->spLeft(), 100);
}

TEST_F(DesignerClipboardTest, TheAncestorAndFrameInstanceGuardsWarnAndChangeNothing) {
  TppLabel* label = AddLabel(header_, "Label1", "One", 10, 10);
  TppDesignerWindow* w = Open();
  std::vector<String> seen;
  // Answers the message boxes for as long as the scope lives and keeps their texts, so both guards
  // can be checked by the exact wording.
  TModalResponderScope scope([&](TModalRequest& r) {
    if (r.Kind == mkMessage) seen.push_back(r.Text);
  });
  Select({label});
  // Marks the label by hand as one inherited from an ancestor form. The mark is taken off again
  // before the second guard is tried.
  label->SetComponentState(csAncestor, true);
  w->Edit().DeleteSelection();
  EXPECT_EQ(seen, std::vector<String>{"Selection contains a component introduced in an ancestor and cannot be deleted."});
  EXPECT_EQ(owner_.FindComponent("Label1"), label);
  EXPECT_FALSE(w->HasState(TppDesignerState::UndeleteAvailable));
  label->SetComponentState(csAncestor, false);

  // Puts a valid block on the clipboard, so that the paste below is refused because of the owner's
  // state and not for lack of data. The refused deletion left the label selected.
  w->Edit().CopyToClipboard();
  seen.clear();
  const int before = owner_.ComponentCount();
  // The state is set on the owner of the pasted components and only around the paste.
  owner_.SetComponentState(csInline, true);
  w->Edit().PasteFromClipboard();
  owner_.SetComponentState(csInline, false);
  EXPECT_EQ(seen, std::vector<String>{"New components cannot be added to frame instances."});
  EXPECT_EQ(owner_.ComponentCount(), before);
}

// The byte count beside the block: followed only as far as the block reaches.
TEST_F(DesignerClipboardTest, TheByteCountIsCheckedAgainstTheBlock) {
  TppLabel* one = AddLabel(header_, "Label1", "One", 100, 50);
  TppLabel* two = AddLabel(header_, "Label2", "Two", 10, 10);
  TppDesignerWindow* w = Open();
  Select({one});
  w->Edit().CopyToClipboard();
  // The block of one label without its closing byte is as long as the first component in the block
  // of both. A count of firstEnd + 6 therefore ends inside the second component, and the first is
  // still read whole.
  const Integer firstEnd = static_cast<Integer>(Block().size()) - 1;
  Select({one, two});
  w->Edit().CopyToClipboard();
  const std::vector<Byte> block = Block();
  const Integer size = static_cast<Integer>(block.size());
  struct Case {
    const char* what;
    std::optional<String> count;  // none: no text on the clipboard
    Integer added;                // components the paste leaves
    const char* error;            // part of the error's message; null: none
  } cases[] = {
      {"equal", IntToStr(size), 2, nullptr},
      {"cut in the first component", "12", 0, ""},
      {"cut in the second component", IntToStr(firstEnd + 6), 1, ""},
      {"larger", IntToStr(size + 1), 0, "does not match its data of"},
      {"negative", "-1", 0, "does not match its data of"},
      {"not a number", "abc", 0, "'abc' is not a valid integer value"},
      {"no text", std::nullopt, 0, "'' is not a valid integer value"},
  };
  // A count that is negative or beyond the block is refused before anything is added. One that is
  // too small is followed until the data breaks off, so components read whole by then stay in the
  // report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutOnClipboard(block, c.count ? &*c.count : nullptr);
    w->Design().ClearSelection(false);
    const int before = owner_.ComponentCount();
    report_->SetModified(false);
    if (c.error) {
      try {
        w->Edit().PasteFromClipboard();
        // Records the failure without leaving the test, so the checks on the report and the
        // clipboard below still run for this case.
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(c.error), String::npos) << e.Message();
        if (c.count && (c.count == "-1" || c.count == IntToStr(size + 1))) {
          EXPECT_NE(dynamic_cast<const EDesignError*>(&e), nullptr);
        }
      }
    } else {
      w->Edit().PasteFromClipboard();
    }
    EXPECT_EQ(owner_.ComponentCount(), before + c.added);
    // Holds after an error too: the cut in the second component raises, but the one label it left
    // behind marks the report as modified.
    EXPECT_EQ(report_->Modified(), c.added > 0);
    // The clipboard was closed again and its data stays.
    EXPECT_EQ(Block(), block);
    EXPECT_EQ(Clipboard()->AsText(), c.count ? *c.count : String());
    Clipboard()->Open();
    Clipboard()->Close();
  }
}

// The text is a well-formed number, but no block stands beside it. Paste and its menu entry go by
// the designer's own format; with the edit box active, as in the next test, text alone is enough.
TEST_F(DesignerClipboardTest, APasteWithoutTheFormatLeavesTheReportAlone) {
  AddLabel(header_, "Label1", "One", 10, 10);
  TppDesignerWindow* w = Open();
  Clipboard()->SetAsText("12");
  const int before = owner_.ComponentCount();
  w->Edit().PasteFromClipboard();
  EXPECT_EQ(owner_.ComponentCount(), before);
  Item("mniEdit")->Click();
  EXPECT_FALSE(Item("mniEditPaste")->Enabled());
}

// A label stays selected throughout, so a command that went to the components instead of the box
// would show as a missing label.
TEST_F(DesignerClipboardTest, WithTheEditBoxActiveTheEditCommandsActOnItsText) {
  TppLabel* label = AddLabel(header_, "Label1", "One", 10, 10);
  TppDesignerWindow* w = Open();
  Select({label});
  TEdit* box = w->Toolbars() ? w->Toolbars()->EditBox() : nullptr;
  ASSERT_NE(box, nullptr);
  // Enabled by hand, because a disabled control cannot take the focus.
  box->SetEnabled(true);
  box->SetText("Hello world");
  TestKit::Focus(box);
  ASSERT_EQ(w->Edit().ActiveEditBox(), box);
  // Selects the six characters from position 5, the space and "world", which leaves "Hello" after
  // the cut.
  box->SetSelStart(5);
  box->SetSelLength(6);
  TestKit::PressKey('X', {ssCtrl});
  TestKit::ProcessMessages();
  EXPECT_EQ(box->Text(), "Hello");
  EXPECT_EQ(Clipboard()->AsText(), " world");
  EXPECT_EQ(owner_.FindComponent("Label1"), label) << "the components are left alone";
  EXPECT_EQ(Selected().size(), 1u);
  Item("mniEdit")->Click();
  EXPECT_EQ(Item("mniEditUndo")->Caption(), "&Undo");
  EXPECT_TRUE(Item("mniEditUndo")->Enabled());
  EXPECT_TRUE(Item("mniEditPaste")->Enabled()) << "text is on the clipboard";
  Choose("mniEditUndo");
  EXPECT_EQ(box->Text(), "Hello world");
  Item("mniEdit")->Click();
  // The one cut has been undone, so the box has nothing further to take back.
  EXPECT_FALSE(Item("mniEditUndo")->Enabled());
}

}  // namespace
