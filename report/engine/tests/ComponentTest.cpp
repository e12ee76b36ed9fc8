// Printables and components: the layout switches, geometry in units and within the band,
// older layouts, draw commands with their events, and the data link that follows the band.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/Page.h"

namespace {

// A form holding a report with one band; every object is freed with the form.
struct ComponentFixture : ::testing::Test {
  // Runs before each test, so every test gets its own form, report and band. The band joins the
  // report here, before any label is put into it.
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    report = NewSampleReport(form.get());
    band = new TSampleBand(form.get());
    band->SetName("Band1");
    band->SetReport(report);
  }
  // Adds the label to the end of the band, so the order of calls is the order in the band. Without
  // a name the label stays unnamed, which lets a test add several.
  TSampleLabel* AddLabel(const String& name = String()) {
    auto* label = new TSampleLabel(form.get());
    if (!name.empty()) label->SetName(name);
    label->SetBand(band);
    return label;
  }

  // Owns everything the tests create with it. The plain pointers below stay valid only as long as
  // the form does.
  std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
};

TEST_F(ComponentFixture, ShiftAndStretchWithParentExcludeEachOther) {
  TSampleLabel* label = AddLabel();
  label->SetStretchWithParent(true);
  // Switching one on switches the other off, so the last setter called wins.
  label->SetShiftWithParent(true);
  EXPECT_TRUE(label->ShiftWithParent());
  EXPECT_FALSE(label->StretchWithParent());
  label->SetStretchWithParent(true);
  EXPECT_FALSE(label->ShiftWithParent());
  EXPECT_TRUE(label->StretchWithParent());
  label->SetStretchWithParent(false);
  // Switching stretch off does not bring shift back; both may be off together.
  EXPECT_FALSE(label->ShiftWithParent());
}

TEST_F(ComponentFixture, AlignmentAndTextAlignmentStayInStep) {
  TSampleLabel* label = AddLabel();
  struct Case {
    // Chooses the setter to call. `value` is an int because it holds a TAlignment or a
    // TppTextAlignment accordingly.
    bool viaText;
    int value;
    TAlignment alignment;
    TppTextAlignment textAlignment;
  };
  const Case cases[] = {
      {false, taCenter, taCenter, taCentered},
      {false, taRightJustify, taRightJustify, taRightJustified},
      {false, taLeftJustify, taLeftJustify, taLeftJustified},
      {true, taCentered, taCenter, taCentered},
      {true, taRightJustified, taRightJustify, taRightJustified},
      // Not allowed here: refused, nothing changes.
      {true, taFullJustified, taRightJustify, taRightJustified},
  };
  // The cases share one label and depend on their order. The refused last one must leave the right
  // alignment that the case before it set.
  for (const Case& c : cases) {
    if (c.viaText) label->SetTextAlignment(static_cast<TppTextAlignment>(c.value));
    else label->SetAlignment(static_cast<TAlignment>(c.value));
    EXPECT_EQ(label->Alignment(), c.alignment) << c.value;
    EXPECT_EQ(label->TextAlignment(), c.textAlignment) << c.value;
  }
  label->allowFull = true;
  label->SetTextAlignment(taFullJustified);
  EXPECT_EQ(label->TextAlignment(), taFullJustified);
  // TAlignment has no value for full justification, so it reads as left, although the label was
  // right-aligned until now.
  EXPECT_EQ(label->Alignment(), taLeftJustify);
}

TEST_F(ComponentFixture, GeometryIsHeldInThousandthsAndShownInUnits) {
  TSampleLabel* label = AddLabel();
  // 65 x 17 screen pixels at 96 per inch.
  EXPECT_EQ(label->mmWidth(), 17198);
  // 17 pixels x 25400 / 96 = 4497.9, rounded to 4498.
  EXPECT_EQ(label->mmHeight(), 4498);
  EXPECT_EQ(label->Units(), utInches);
  label->SetLeft(1.0f);
  // One inch is 25.4 mm, which is 25400 thousandths.
  EXPECT_EQ(label->mmLeft(), 25400);
  report->SetUnits(utMillimeters);
  EXPECT_EQ(label->Units(), utMillimeters);
  // The change of units leaves the stored 25400 alone and only changes how it is shown: 25.4 mm in
  // place of 1 inch.
  EXPECT_FLOAT_EQ(label->Left(), 25.4f);
  label->SetTop(3.0f);
  EXPECT_EQ(label->mmTop(), 3000);
  // 25400 thousandths are one inch, or 96 pixels. Setting 192 pixels goes the other way and gives
  // 2 x 25400 = 50800.
  EXPECT_EQ(label->spLeft(), 96);
  label->SetSpWidth(192);
  EXPECT_EQ(label->mmWidth(), 50800);
}

TEST_F(ComponentFixture, TheRectangleStaysInsideTheBand) {
  TSampleLabel* label = AddLabel();
  // The first case below depends on this width, so the test stops here if it differs.
  ASSERT_EQ(band->GetmmWidth(), 190000);
  struct Case {
    const char* what;
    // Pointers to the setter and getter let one loop cover four properties.
    void (TppPrintable::*set)(Integer);
    Integer (TppPrintable::*get)() const;
    // `value` is what is set and `stored` is what must be read back.
    Integer value, stored;
  };
  const Case cases[] = {
      {"left beyond the band", &TppPrintable::SetmmLeft, &TppPrintable::mmLeft, 250000, 190000},
      {"negative left", &TppPrintable::SetmmLeft, &TppPrintable::mmLeft, -5, 0},
      {"negative width", &TppPrintable::SetmmWidth, &TppPrintable::mmWidth, -100, 0},
      {"negative height", &TppPrintable::SetmmHeight, &TppPrintable::mmHeight, -1, 0},
      {"negative top", &TppPrintable::SetmmTop, &TppPrintable::mmTop, -7, 0},
      // Outside the designer a top below the band is kept (the band grows in generation).
      {"top below the band", &TppPrintable::SetmmTop, &TppPrintable::mmTop, 20000, 20000},
  };
  // A left of 250000 is held to the band's full width of 190000, without regard to the label's own
  // width. Negative values become 0.
  for (const Case& c : cases) {
    (label->*c.set)(c.value);
    EXPECT_EQ((label->*c.get)(), c.stored) << c.what;
  }
  // In the designer a top below the band is clamped too.
  label->AddFlags(ppcfInDesigner);
  // The label already holds 20000 from the last case. Setting the same value again must still
  // bring it to the band's height.
  label->SetmmTop(20000);
  EXPECT_EQ(label->mmTop(), band->mmHeight());
}

TEST_F(ComponentFixture, ParentWidthHoldsLeftAndWidthToTheParent) {
  TSampleLabel* label = AddLabel();
  label->SetmmLeft(5000);
  label->SetmmTop(1000);
  label->SetParentWidth(true);
  EXPECT_EQ(label->mmLeft(), 0);
  EXPECT_EQ(label->mmWidth(), 190000);
  // Holding the width touches only left and width; the top of 1000 stays.
  EXPECT_EQ(label->mmTop(), 1000);
  // These calls are made while the switch is on and must have no effect: left stays 0 and width
  // stays 190000.
  label->SetmmLeft(3000);
  label->SetmmWidth(1000);
  EXPECT_EQ(label->mmLeft(), 0);
  EXPECT_EQ(label->mmWidth(), 190000);
  label->SetParentHeight(true);
  // Holding the height moves the top as well, from 1000 to 0.
  EXPECT_EQ(label->mmTop(), 0);
  EXPECT_EQ(label->mmHeight(), band->mmHeight());
}

TEST_F(ComponentFixture, ALayoutOfAnOlderVersionHeldScreenPixels) {
  // 2096 is the last version that is converted and 2097 the first that is not, so both sides of
  // the limit are tried.
  for (Integer version : {2000, 2096, 2097}) {
    TSampleLabel* label = AddLabel();
    // In the reading state a value is taken as it stands, without conversion from units: 100.4
    // becomes 100, not 100.4 inches.
    label->SetComponentState(csReading, true);
    label->SetLeft(100.4f);  // stored raw, rounded
    label->SetComponentState(csReading, false);
    ASSERT_EQ(label->mmLeft(), 100);
    label->ConvertFromVersion(version);
    // Up to version 2096 the stored 100 counts as pixels: 100 x 25400 / 96 = 26458.3, rounded to
    // 26458. In a newer layout it is already in thousandths and stays.
    EXPECT_EQ(label->mmLeft(), version <= 2096 ? 26458 : 100) << version;
    delete label;
  }
}

TEST_F(ComponentFixture, DrawCommandsAreMadeOnlyByAClassThatHasOne) {
  TSampleLabel* label = AddLabel();
  TEventRecorder listener{ppEvent::ComponentDrawCommandCreate};
  label->AddEventNotify(&listener);
  TppPage page(nullptr);
  page.PageDef()->SetmmWidth(210000);
  page.PageDef()->SetmmHeight(297000);
  page.PageDef()->SetmmMarginLeft(5000);
  page.PageDef()->SetmmMarginTop(6000);
  page.PageDef()->SetmmMarginRight(7000);
  page.PageDef()->SetmmMarginBottom(8000);
  label->SetDrawComponent(true);
  label->PrintToPage(&page);
  // The label is marked to draw but its class makes no command yet, so neither a command nor the
  // event may appear.
  EXPECT_EQ(page.DrawCommandCount(), 0);
  EXPECT_TRUE(listener.heard.empty());

  // From here on the label makes text commands, so the same call that gave nothing above must now
  // add one.
  label->ProduceTexts();
  label->SetTag(7);
  label->PrintToPage(&page);
  ASSERT_EQ(page.DrawCommandCount(), 1);
  TppDrawCommand* command = page.GetDrawCommand(0);
  EXPECT_NE(dynamic_cast<TppDrawText*>(command), nullptr);
  EXPECT_EQ(command->Tag(), 7);
  EXPECT_EQ(command->Band(), band);
  // The rectangle is the page inside its margins, not the label's own place: right is 210000 -
  // 7000 = 203000 and bottom is 297000 - 8000 = 289000.
  EXPECT_EQ(command->GetDrawRect(), ppRect(5000, 6000, 203000, 289000));
  EXPECT_FALSE(command->Clickable());
  EXPECT_EQ(listener.heard, std::vector<Integer>{ppEvent::ComponentDrawCommandCreate});
  EXPECT_EQ(listener.lastParamName, "aDrawCommand");
  // The event hands over the very command that was added to the page.
  EXPECT_EQ(listener.lastParamObject, command);

  // Invisible, or not marked to draw: nothing.
  label->SetVisible(false);
  label->PrintToPage(&page);
  // The count stays at the one command from before.
  EXPECT_EQ(page.DrawCommandCount(), 1);
}

// Records the handlers' calls.
class TClickHandler : public TObject {
  KOVAR_CLASS(TClickHandler, TObject)

  TClickHandler() = default;
  void Clicked(TObject* Sender, TObject* aDrawCommand) {
    (void)Sender;
    clicked = aDrawCommand;
  }
  // Keeps the command of the last click, and is null until a click arrives.
  TObject* clicked = nullptr;
};

TEST_F(ComponentFixture, ACommandIsClickableWithAHandlerOrAListenerForTheClick) {
  TSampleLabel* label = AddLabel();
  label->ProduceTexts();
  label->SetDrawComponent(true);
  TppPage page(nullptr);
  TClickHandler handler;
  TEventRecorder listener{ppEvent::ComponentDrawCommandClick};
  struct Case {
    bool handler, listener;
  };
  // The rounds share one label and page. The listener is added in the last round only, so the
  // earlier ones run without it.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    label->OnDrawCommandClick = c.handler ? TppDrawCommandEvent(&handler, &TClickHandler::Clicked) : nullptr;
    if (c.listener) label->AddEventNotify(&listener);
    label->PrintToPage(&page);
    // The page keeps the commands of the earlier rounds, so the newest is the last one.
    TppDrawCommand* command = page.GetDrawCommand(page.DrawCommandCount() - 1);
    EXPECT_EQ(command->Clickable(), c.handler || c.listener) << c.handler << c.listener;
    // Clicked in the first round too, where nothing listens; the call must simply do nothing
    // harmful.
    command->DoClick();
    if (c.handler) {
      EXPECT_EQ(handler.clicked, command);
    }
    if (c.listener) {
      // Exactly one event is expected, since the listener joined only for this round.
      EXPECT_EQ(listener.heard, std::vector<Integer>{ppEvent::ComponentDrawCommandClick});
    }
  }
}

TEST_F(ComponentFixture, TheDataPipelineFollowsTheBandUntilAnotherIsChosen) {
  auto* reportPipeline = new TSamplePipeline(form.get());
  auto* other = new TSamplePipeline(form.get());
  report->SetDataPipeline(reportPipeline);
  TSampleLabel* label = AddLabel();
  EXPECT_TRUE(label->ParentDataPipeline());
  label->SetParentDataPipeline(true);
  // The label has no pipeline of its own and takes the report's through its band.
  EXPECT_EQ(label->DataPipeline(), reportPipeline);
  label->SetDataPipeline(other);
  // Choosing a pipeline breaks the link by itself. Setting the link again drops that choice and
  // returns to the report's pipeline.
  EXPECT_FALSE(label->ParentDataPipeline());
  label->SetParentDataPipeline(true);
  EXPECT_EQ(label->DataPipeline(), reportPipeline);
  // While reading, a pipeline of its own does not switch the link off.
  label->SetComponentState(csReading, true);
  label->SetDataPipeline(other);
  label->SetComponentState(csReading, false);
  EXPECT_TRUE(label->ParentDataPipeline());
  // A freed pipeline is forgotten.
  delete other;
  // The label held `other` with the link still on. Freeing it leaves null and does not fall back
  // to the report's pipeline.
  EXPECT_EQ(label->DataPipeline(), nullptr);
  delete reportPipeline;
  EXPECT_EQ(report->DataPipeline(), nullptr);
}

TEST_F(ComponentFixture, ABandTypeReadFromAStreamDoesNotMoveAPlacedComponent) {
  band->bandType = btSummary;
  TSampleLabel* label = AddLabel("Label1");
  // A placed component takes its band type from its band, so the value read below has nothing to
  // change.
  EXPECT_EQ(label->BandType(), btSummary);
  ComponentFromText(
      "object Label1: TSampleLabel\r\n"
      "  BandType = 3\r\n"
      "  GroupNo = 2\r\n"
      "end\r\n",
      label);
  EXPECT_EQ(label->BandType(), btSummary);
  EXPECT_EQ(label->Band(), band);

  // Without a band the type read from the stream is kept, and 3 stands for btGroupHeader.
  auto unplaced = std::make_unique<TSampleLabel>(nullptr);
  ComponentFromText(
      "object Label2: TSampleLabel\r\n"
      "  BandType = 3\r\n"
      "  mmLeft = 1500.6\r\n"
      "end\r\n",
      unplaced.get());
  EXPECT_EQ(unplaced->BandType(), btGroupHeader);
  // Positions may be stored with a fraction and are rounded: 1500.6 becomes 1501.
  EXPECT_EQ(unplaced->mmLeft(), 1501);
}

TEST_F(ComponentFixture, ComponentsKeepTheirOrderInTheBand) {
  TSampleLabel* first = AddLabel("First");
  TSampleLabel* second = AddLabel("Second");
  TSampleLabel* third = AddLabel("Third");
  EXPECT_EQ(first->GetNextSibling(), second);
  EXPECT_EQ(third->GetNextSibling(), nullptr);
  first->BringToFront();
  // The front is the end of the list: First, Second, Third becomes Second, Third, First.
  EXPECT_EQ(first->GetIndex(), 2);
  third->SendToBack();
  // The back is index 0, which gives Third, Second, First and leaves Second at 1.
  EXPECT_EQ(third->GetIndex(), 0);
  EXPECT_EQ(second->GetParentIndex(), 1);
  first->SetBand(nullptr);
  // -1 means that the component is in no band. The other two stay, so the band counts 2.
  EXPECT_EQ(first->GetIndex(), -1);
  EXPECT_EQ(band->GetObjectCount(), 2);
  delete first;  // no longer the band's
  delete second;
  // Freeing a component takes it out of its band. Freeing First, which had already left, must not
  // lower the count.
  EXPECT_EQ(band->GetObjectCount(), 1);
}

TEST_F(ComponentFixture, ChangesOfTheLayoutResetTheReport) {
  TSampleLabel* label = AddLabel();
  const Integer before = report->ResetCount();
  label->SetVisible(false);
  label->SetmmLeft(1000);
  // Each of the two changes resets the report once.
  EXPECT_EQ(report->ResetCount(), before + 2);
  // While a layout loads, a change is not an edit by the user and must not count as a reset.
  label->SetComponentState(csLoading, true);
  label->SetmmLeft(2000);
  label->SetComponentState(csLoading, false);
  EXPECT_EQ(report->ResetCount(), before + 2);
}

TEST_F(ComponentFixture, OnPrintThenEvent32) {
  TSampleLabel* label = AddLabel();
  TEventRecorder listener{ppEvent::ComponentPrint};
  label->AddEventNotify(&listener);
  label->Print();
  // One call of Print sends the event exactly once.
  EXPECT_EQ(listener.heard, std::vector<Integer>{ppEvent::ComponentPrint});
}

}  // namespace

namespace {

TEST_F(ComponentFixture, DataIsAvailableOnlyWhenThePipelineCanSupplyIt) {
  auto* pipeline = new TSampleFieldPipeline(form.get());
  pipeline->SetName("plJournal");
  auto* label = new TSampleDataLabel(form.get());
  label->SetBand(band);
  label->SetDataPipeline(pipeline);
  EXPECT_FALSE(label->IsDataAvailable());  // no field yet
  label->SetDataField("Amount");
  EXPECT_TRUE(label->IsDataAvailable());
  label->ProduceTexts();
  label->SetDrawComponent(true);
  TppPage page(nullptr);
  label->PrintToPage(&page);
  ASSERT_EQ(page.DrawCommandCount(), 1);
  // The command takes its data type from the field "Amount" in the pipeline, not from the label.
  EXPECT_EQ(page.GetDrawCommand(0)->DataType(), dtCurrency);

  pipeline->open = false;
  EXPECT_FALSE(label->IsDataAvailable());
  pipeline->fail = true;  // an error while asking is an answer of no
  EXPECT_FALSE(label->IsDataAvailable());
  pipeline->fail = false;
  pipeline->open = true;
  // In the designer data shows only with live data on.
  label->AddFlags(ppcfInDesigner);
  EXPECT_FALSE(label->IsDataAvailable());
  label->AddFlags(ppcfLiveData);
  EXPECT_TRUE(label->IsDataAvailable());
  // The label must be designing for the rejected field name to show in its caption.
  label->SetDesigning(true);
  label->SetDataField("Missing");  // rejected by the pipeline: the caption names the field
  EXPECT_FALSE(label->IsDataAvailable());
  EXPECT_EQ(label->StoredCaption(), "Field Missing");
}

TEST_F(ComponentFixture, APipelineIsStoredByNameAndFoundAgainAfterReading) {
  auto* pipeline = new TSampleFieldPipeline(form.get());
  pipeline->SetName("plJournal");
  auto* label = new TSampleDataLabel(form.get());
  label->SetName("Label1");
  label->SetBand(band);
  label->SetDataPipeline(pipeline);
  label->SetDataField("Amount");
  const String text = ComponentToText(label);
  // The stream holds the pipeline's name and not the object. The text searched for also fixes the
  // order of the properties and the line ends.
  EXPECT_NE(text.find("  DataField = 'Amount'\r\n  DataPipelineName = 'plJournal'\r\n  mmHeight = "), String::npos)
      << text;

  // The copy has no owner and no band, so reading finds no pipeline. The name waits until
  // ResolveDataPipeline gets candidates to match it with.
  auto copy = std::make_unique<TSampleDataLabel>(nullptr);
  ComponentFromText(text, copy.get());
  EXPECT_EQ(copy->DataPipeline(), nullptr);
  EXPECT_EQ(copy->PendingPipelineName(), "plJournal");
  copy->ResolveDataPipeline({pipeline});
  EXPECT_EQ(copy->DataPipeline(), pipeline);
  delete pipeline;
  // Both labels must hear that the pipeline is freed, including the copy, which belongs to no
  // form.
  EXPECT_EQ(copy->DataPipeline(), nullptr);
  EXPECT_EQ(label->DataPipeline(), nullptr);
}

TEST_F(ComponentFixture, AResetGroupIsHeardForItsBreakAndForgottenWhenFreed) {
  // A pipeline serves as the reset group here; what the test needs is a component that others can
  // listen to.
  auto* group = new TSamplePipeline(form.get());
  TSampleLabel* label = AddLabel();
  label->SetResetGroup(group);
  EXPECT_TRUE(label->EventNotifies().Contains(ppEvent::GroupAfterBreak));
  // The label is listening to the group once.
  EXPECT_EQ(group->EventNotifyCount(), 1);
  delete group;
  EXPECT_EQ(label->ResetGroup(), nullptr);
  // The group is already null after the delete, yet setting null must still stop the label from
  // listening for the break.
  label->SetResetGroup(nullptr);
  EXPECT_FALSE(label->EventNotifies().Contains(ppEvent::GroupAfterBreak));
}

}  // namespace
