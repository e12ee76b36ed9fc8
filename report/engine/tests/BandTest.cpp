// Bands: defaults, the height rules, the component list and its order, the calculation
// order, events, repeat mode and the upgrades of older layouts.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/EngineTestKit.h"

namespace {

// Gives each test a fresh report with one band already joined to it. The form owns the report, the
// band and the labels; the other members are plain pointers into that tree.
struct BandFixture : ::testing::Test {
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    report = NewSampleReport(form.get());
    band = new TSampleBand(form.get());
    band->SetReport(report);
  }
  // The label joins the band before it gets its top and height, and goes to the end of the
  // component list, so the order of the calls in a test gives the indexes.
  TSampleLabel* AddLabel(Integer top, Integer height) {
    auto* label = new TSampleLabel(form.get());
    label->SetBand(band);
    label->SetmmTop(top);
    label->SetmmHeight(height);
    return label;
  }

  // Freeing the form at the end of a test frees whatever the test has not deleted itself.
  std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
};

// This band has neither owner nor report, so it shows the values a band has by itself: a width of
// 0 and inches as its units. Its 13229 is 50 pixels at 96 per inch, 50 * 25400 / 96.
TEST(Band, ANewBandIsStaticVisibleAndFiftyPixelsHigh) {
  TSampleBand band(nullptr);
  EXPECT_EQ(band.mmHeight(), 13229);
  EXPECT_TRUE(band.Visible());
  EXPECT_EQ(band.PrintHeight(), phStatic);
  EXPECT_EQ(band.mmBottomOffset(), 0);
  EXPECT_EQ(band.Units(), utInches);
  EXPECT_EQ(band.RepeatMode(), 1);
  EXPECT_EQ(band.GetmmWidth(), 0);
  EXPECT_EQ(band.Report(), nullptr);
}

TEST_F(BandFixture, JoiningAReportTakesItsUnitsAndCaptionAndMarksItModified) {
  // Cleared first, so that the check further down can only be met by the band joining.
  report->SetModified(false);
  report->SetUnits(utMillimeters);
  auto* second = new TSampleBand(form.get());
  // The rank has to be set before SetReport, because joining is what places the band among the
  // others.
  second->rank = "1";
  second->SetReport(report);
  EXPECT_EQ(second->Units(), utMillimeters);
  EXPECT_EQ(second->Caption(), "Test");
  EXPECT_TRUE(report->Modified());
  ASSERT_EQ(report->BandCount(), 2);
  EXPECT_EQ(report->GetBand(0), second);  // ranked first
  // Setting a null report takes the band out of the report's list without freeing it.
  second->SetReport(nullptr);
  EXPECT_EQ(report->BandCount(), 1);
  delete second;
}

// An empty band may be 0 high. Once it holds a label, 0 and -5 are ignored without an error and
// the previous height stays.
TEST_F(BandFixture, AHeightOfZeroIsRefusedWithComponentsOnly) {
  band->SetmmHeight(0);
  EXPECT_EQ(band->mmHeight(), 0);
  band->SetmmHeight(13229);
  AddLabel(0, 2000);
  band->SetmmHeight(0);
  EXPECT_EQ(band->mmHeight(), 13229);
  band->SetmmHeight(-5);
  EXPECT_EQ(band->mmHeight(), 13229);
}

// For a static band 277000 is the last height accepted here, and 277001 leaves the old one in
// place. The limit does not hold for a dynamic band, which takes 300000.
TEST_F(BandFixture, AStaticHeightAbovethePrintableHeightIsRefused) {
  band->SetmmHeight(277001);
  EXPECT_EQ(band->mmHeight(), 13229);
  band->SetmmHeight(277000);
  EXPECT_EQ(band->mmHeight(), 277000);
  band->SetPrintHeightPublished(phDynamic);
  band->SetmmHeight(300000);
  EXPECT_EQ(band->mmHeight(), 300000);
}

TEST_F(BandFixture, LoweringTheHeightMovesComponentsThatStickOut) {
  TSampleLabel* inside = AddLabel(1000, 2000);
  TSampleLabel* lower = AddLabel(9000, 3000);
  TSampleLabel* taller = AddLabel(2000, 8000);
  // A component that ends below 6000 moves up until its end fits: 6000 - 3000 = 3000 for the
  // second. For the third 6000 - 8000 is negative, so it stops at 0 and keeps its height, still
  // sticking out.
  band->SetmmHeight(6000);
  EXPECT_EQ(inside->mmTop(), 1000);
  EXPECT_EQ(lower->mmTop(), 3000);
  EXPECT_EQ(taller->mmTop(), 0);
  EXPECT_EQ(taller->mmHeight(), 8000);
}

// A target index past the end counts as the last place, and the components in between each move up
// by one.
TEST_F(BandFixture, MovingTheFirstOfThreeToIndex99PutsItLast) {
  TSampleLabel* first = AddLabel(0, 100);
  TSampleLabel* second = AddLabel(0, 100);
  TSampleLabel* third = AddLabel(0, 100);
  band->MoveObject(0, 99);
  EXPECT_EQ(band->GetObject(0), second);
  EXPECT_EQ(band->GetObject(1), third);
  EXPECT_EQ(band->GetObject(2), first);
  band->MoveObject(7, 0);  // no such component: nothing moves
  EXPECT_EQ(band->GetObject(0), second);
  // Starts at a value that is no index, so that the 2 below must come from the search. The search
  // by name is case-sensitive.
  int index = -2;
  first->SetName("Alpha");
  EXPECT_TRUE(band->FindObjectByName("Alpha", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(band->FindObjectByName("alpha", index));
}

// A pipeline passed to AddObject or RemoveObject is ignored. RemoveObject only takes a component
// off the list and does not free it, so the label can join again, now behind the other one at
// index 1.
TEST_F(BandFixture, OnlyComponentsJoinAndEveryOneGetsAUserName) {
  TSamplePipeline notAComponent(nullptr);
  band->AddObject(&notAComponent);
  band->RemoveObject(&notAComponent);
  EXPECT_EQ(band->GetObjectCount(), 0);
  TSampleLabel* label = AddLabel(0, 100);
  EXPECT_FALSE(label->UserName().empty());
  EXPECT_EQ(label->Owner(), form.get());
  // A component joins once, however often it is added, and may join again once it left.
  TSampleLabel* other = AddLabel(0, 100);
  band->AddObject(label);
  band->AddObject(other);
  ASSERT_EQ(band->GetObjectCount(), 2);
  band->RemoveObject(label);
  band->RemoveObject(label);
  EXPECT_EQ(band->IndexOfObject(label), -1);
  EXPECT_EQ(band->IndexOfObject(other), 0);
  band->AddObject(label);
  band->AddObject(label);
  ASSERT_EQ(band->GetObjectCount(), 2);
  EXPECT_EQ(band->IndexOfObject(label), 1);
}

// A variable is in the component list and in the variable list. Deleting it takes it out of both,
// which leaves the label as the only component.
TEST_F(BandFixture, VariablesFollowTheirComponentsInAndOut) {
  auto* variable = new TSampleVariable(form.get());
  variable->SetBand(band);
  AddLabel(0, 100);
  ASSERT_EQ(band->GetVariableCount(), 1);
  EXPECT_EQ(band->GetVariable(0), variable);
  band->RemoveVariable(nullptr);  // absent: nothing happens
  delete variable;
  EXPECT_EQ(band->GetVariableCount(), 0);
  EXPECT_EQ(band->GetObjectCount(), 1);
}

TEST_F(BandFixture, AStretchingComponentMakesAStaticBandDynamicOutsideReading) {
  auto* stretcher = new TSampleStretcher(form.get());
  stretcher->SetBand(band);
  EXPECT_EQ(band->PrintHeight(), phDynamic);

  auto* other = new TSampleBand(form.get());
  // While a band is being read, a stretching component does not change its print height, so the
  // value stored in a layout stands.
  other->SetComponentState(csReading, true);
  auto* read = new TSampleStretcher(form.get());
  read->SetBand(other);
  other->SetComponentState(csReading, false);
  EXPECT_EQ(other->PrintHeight(), phStatic);
  delete other;
}

// The print count becomes the repeat mode, but never less than 1 here: 0 gives 1.
TEST_F(BandFixture, PrintCountChoosesTheRepeatMode) {
  band->SetPrintCount(3);
  EXPECT_EQ(band->RepeatMode(), 3);
  band->SetPrintCount(0);
  EXPECT_EQ(band->RepeatMode(), 1);
}

// Hears the band's events through its published handlers.
class TBandHandler : public TObject {
  KOVAR_CLASS(TBandHandler, TObject)

  TBandHandler() = default;
  void Handle(TObject* Sender) { senders.push_back(Sender); }
  std::vector<TObject*> senders;
};

// The subscriber hears all four events in the order of the calls. Only AfterPrint and
// BeforeGenerate have a handler, so the handler notes the band twice.
TEST_F(BandFixture, EachEventCallsItsHandlerThenTellsTheSubscribers) {
  TBandHandler handler;
  TEventRecorder listener{23, 24, 25, 26};
  band->AddEventNotify(&listener);
  band->AfterPrint = TNotifyEvent(&handler, &TBandHandler::Handle);
  band->BeforeGenerate = TNotifyEvent(&handler, &TBandHandler::Handle);
  band->DoAfterPrint();
  band->DoBeforePrint();
  band->DoAfterGenerate();
  band->DoBeforeGenerate();
  EXPECT_EQ(listener.heard, (std::vector<Integer>{23, 24, 25, 26}));
  EXPECT_EQ(handler.senders, (std::vector<TObject*>{band, band}));
}

TEST_F(BandFixture, OlderLayoutsHeldHeightsInScreenPixels) {
  for (Integer version : {2096, 2097}) {
    band->SetComponentState(csReading, true);
    // Set anew in each round, since the round for 2096 leaves the height converted. During reading
    // the 50 is stored unconverted; 2096 is still upgraded, 2097 no longer.
    band->SetHeight(50.0f);
    band->SetComponentState(csReading, false);
    ASSERT_EQ(band->mmHeight(), 50);
    band->ConvertFromVersion(version);
    EXPECT_EQ(band->mmHeight(), version == 2096 ? 13229 : 50) << version;
  }
}

TEST_F(BandFixture, ADynamicBandBelowVersion3000KeepsItsBottomSpaceAsOffset) {
  band->SetPrintHeightPublished(phDynamic);
  band->SetmmHeight(20000);
  AddLabel(1000, 4000);
  AddLabel(9000, 6000);  // the lowest ends at 15000
  band->ConvertFromVersion(3000);
  EXPECT_EQ(band->mmBottomOffset(), 0);
  // 2999 is the last version upgraded. The space under the lowest component, 20000 - 15000 = 5000,
  // becomes the bottom offset. Version 3000 goes first because it must leave the offset at 0.
  band->ConvertFromVersion(2999);
  EXPECT_EQ(band->mmBottomOffset(), 5000);
}

TEST_F(BandFixture, FreeingTheReportFreesItsBandsAndTheirComponents) {
  AddLabel(0, 100);
  AddLabel(0, 100);
  // The four are the report, its band and the two labels. The form owns them all, yet deleting the
  // report alone has to take the rest along and off the form's list.
  EXPECT_EQ(form->ComponentCount(), 4);
  delete report;
  EXPECT_EQ(form->ComponentCount(), 0);
}

}  // namespace

namespace {

TEST_F(BandFixture, AColumnBandOfAMultiColumnReportIsOneColumnWide) {
  EXPECT_EQ(band->GetmmWidth(), 190000);
  report->SetColumns(2);
  report->SetmmColumnWidth(90000);
  EXPECT_EQ(band->GetmmWidth(), 90000);
  band->columnBand = false;  // page and report bands span the page
  EXPECT_EQ(band->GetmmWidth(), 190000);
  // 190 / 25.4 * 96 is 718.1, rounded to whole pixels.
  EXPECT_EQ(band->GetSpWidth(), 718);  // 190 mm at 96 pixels per inch
}

}  // namespace
