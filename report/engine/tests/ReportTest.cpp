// The report object model: a new report's defaults, default and missing bands, the no-data
// rules, columns, finding and creating bands, groups, names, the pipeline link, conversions
// of older layouts and moving a layout from one report to another.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Strings.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Group.h"
#include "report/engine/Region.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/Report.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

// A report on an A4 page with 10 mm margins (printable width 190000) owned by a form.
struct ReportFixture {
  // The application and the class registrations come before the first component is made. The name
  // Report1 matters beyond the setup: the renaming test relies on a label whose name starts with
  // it.
  ReportFixture() {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    form = std::make_unique<TSampleForm>(nullptr);
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("Report1");
    TppPageDef* page = report->PageDef();
    page->SetmmWidth(210000);
    page->SetmmHeight(297000);
    page->SetmmMarginLeft(10000);
    page->SetmmMarginRight(10000);
    page->SetmmMarginTop(10000);
    page->SetmmMarginBottom(10000);
  }
  // Each call adds a group inside those already there: the first gets number 0, the next number 1.
  // The form is the owner, while SetReport makes the group part of the layout.
  TppGroup* AddGroup() {
    auto* group = new TppGroup(form.get());
    group->SetReport(report);
    return group;
  }
  // Lists the classes in the report's band order, which need not be the order in which the bands
  // were created.
  std::vector<String> BandClassNames() const {
    std::vector<String> names;
    for (int i = 0; i < report->BandCount(); ++i) names.push_back(report->GetBand(i)->ClassName());
    return names;
  }
  std::unique_ptr<TSampleForm> form;
  // Belongs to the form, so the fixture does not delete it. A test may delete the report early,
  // and after that must not use this pointer.
  TppReport* report = nullptr;
};

using Names = std::vector<String>;

// The defaults are part of the stored format, since a layout leaves out values equal to them.
// Changing one here would change what existing layouts without that property mean.
TEST(Report, ANewReportHasTheDeclaredDefaults) {
  ReportFixture f;
  EXPECT_EQ(f.report->Columns(), 1);
  EXPECT_TRUE(f.report->AutoStop());
  EXPECT_EQ(f.report->NoDataBehaviors(), TppNoDataBehaviors{ndBlankPage});
  EXPECT_EQ(f.report->PageLimit(), 0);
  EXPECT_EQ(f.report->PassSetting(), psOnePass);
  EXPECT_EQ(f.report->Units(), utInches);
  EXPECT_EQ(f.report->BandCount(), 0);
  EXPECT_EQ(f.report->PrinterSetup()->DocumentName(), "Report");
  EXPECT_EQ(f.report->UserName(), "Report");
}

// Scripts and designers name the engine by the abstract class; the report runs TppEngine.
TEST(Report, TheEngineIsKnownByTheAbstractEngineClassAndItsImplementation) {
  // The checks go both by class name and by class object, as a lookup may use either.
  ReportFixture f;
  TppCustomEngine* engine = f.report->GetEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine, f.report->Engine());
  auto inheritsFromName = [engine](const String& aName) {
    // Climbs from the engine's own class through the parents; above the root ClassParent gives
    // null, which ends the search with false.
    for (TClass c = engine->ClassType(); c; c = c->ClassParent())
      if (c->ClassName() == aName) return true;
    return false;
  };
  EXPECT_TRUE(inheritsFromName("TppCustomEngine"));
  EXPECT_TRUE(inheritsFromName("TppEngine"));
  EXPECT_TRUE(engine->InheritsFrom(TppCustomEngine::StaticClass()));
  EXPECT_TRUE(engine->InheritsFrom(TppCacheable::StaticClass()));
  EXPECT_EQ(TppEngine::StaticClass()->ClassParent(), TppCustomEngine::StaticClass());
  // Nothing can make an engine that does not generate.
  EXPECT_FALSE(TppCustomEngine::StaticClass()->CanCreate());
}

// Two columns add a column header and a column footer around the detail band. A single band that
// is already present, here a title, is enough for no default band to be added.
TEST(Report, CreateDefaultBandsMakesHeaderDetailFooterAndColumnBandsWithColumns) {
  struct Case {
    Integer columns;
    bool bandBefore;
    Names expected;
  };
  const Case cases[] = {
      {1, false, {"TppHeaderBand", "TppDetailBand", "TppFooterBand"}},
      {2, false, {"TppHeaderBand", "TppColumnHeaderBand", "TppDetailBand", "TppColumnFooterBand", "TppFooterBand"}},
      {1, true, {"TppTitleBand"}},
  };
  for (const Case& c : cases) {
    // A fresh report for each case, since the bands left by one would stop the next from getting
    // its defaults.
    ReportFixture f;
    f.report->SetColumns(c.columns);
    if (c.bandBefore) f.report->CreateBand(ppBandKindNo::Title);
    f.report->CreateDefaultBands();
    EXPECT_EQ(f.BandClassNames(), c.expected) << c.columns << " columns";
    EXPECT_TRUE(f.report->Modified());
  }
}

// The result depends on the set held before as well as on the new one. When both blank choices are
// given, the newly added one wins: from the default ndBlankPage, giving both leaves ndBlankReport.
// An empty set falls to ndBlankPage, and ndMessageOnPage is dropped beside ndBlankPage.
TEST(Report, NoDataBehaviorsKeepExactlyOneBlankChoice) {
  struct Case {
    TppNoDataBehaviors set;
    TppNoDataBehaviors expected;
  };
  const Case cases[] = {
      {{ndBlankReport, ndBlankPage}, {ndBlankReport}},
      {{}, {ndBlankPage}},
      {{ndBlankPage, ndMessageOnPage}, {ndBlankPage}},
      {{ndBlankReport, ndMessageDialog}, {ndBlankReport, ndMessageDialog}},
  };
  for (const Case& c : cases) {
    ReportFixture f;
    f.report->SetNoDataBehaviors(c.set);
    EXPECT_EQ(f.report->NoDataBehaviors(), c.expected) << c.set.Bits();
  }
  // From ndBlankReport, choosing ndBlankPage as well gives ndBlankPage alone.
  ReportFixture f;
  // Makes ndBlankReport the current choice. Without this step the next call would start from the
  // default ndBlankPage and come out the other way, as in the first case above.
  f.report->SetNoDataBehaviors({ndBlankReport, ndMessageOnPage});
  f.report->SetNoDataBehaviors({ndBlankReport, ndBlankPage, ndMessageOnPage});
  EXPECT_EQ(f.report->NoDataBehaviors(), TppNoDataBehaviors{ndBlankPage});
}

TEST(Report, ColumnsAndColumnWidthStayWithinThePrintableWidth) {
  ReportFixture f;
  // Zero is raised to 1, the lowest number of columns.
  f.report->SetColumns(0);
  EXPECT_EQ(f.report->Columns(), 1);
  f.report->SetColumns(3);
  EXPECT_EQ(f.report->Columns(), 3);
  EXPECT_EQ(f.report->mmColumnWidth(), 63333);  // 190000 div 3
  // In these units SetColumnWidth takes the stored thousandths directly, so the numbers below need
  // no conversion.
  f.report->SetUnits(utMMThousandths);
  // 250000 is wider than the page allows and is cut to 190000. The number of columns then follows
  // from the width: 190000 div 190000 is 1, down from 3.
  f.report->SetColumnWidth(250000);
  EXPECT_EQ(f.report->mmColumnWidth(), 190000);
  EXPECT_EQ(f.report->Columns(), 1);  // only one column of that width fits
  // Back to three columns, so that the fall to one in the next step can be seen.
  f.report->SetColumns(3);
  // A width of 0 gives one column and is kept as 0; it is not replaced by the printable width.
  f.report->SetColumnWidth(0);
  EXPECT_EQ(f.report->Columns(), 1);
  EXPECT_EQ(f.report->mmColumnWidth(), 0);
}

// The report's units decide how the printer setup's getters and setters read a number, while the
// page definition keeps thousandths of a millimetre throughout.
TEST(Report, TheUnitsReachThePrinterSetupAndLeaveTheStoredPaperAsItIs) {
  ReportFixture f;
  TppPrinterSetup* setup = f.report->PrinterSetup();
  const Integer width = setup->PageDef()->mmWidth(), margin = setup->PageDef()->mmMarginTop();
  f.report->SetUnits(utMillimeters);
  EXPECT_EQ(setup->Units(), utMillimeters);
  // 210000 / 1000.0 is 210 in millimetres. The getter answers in Single, so the comparison allows
  // for its rounding.
  EXPECT_FLOAT_EQ(setup->GetPaperWidth(), static_cast<Single>(width / 1000.0));
  setup->SetMarginTop(setup->GetMarginTop() + 1);  // one millimetre, not one inch
  // 10 mm plus 1 gives 11 mm, stored as 11000. Had the setup still worked in inches, one unit
  // would have added 25400.
  EXPECT_EQ(setup->PageDef()->mmMarginTop(), margin + 1000);
  // In thousandths the value shown equals the value stored, so the two checks that follow prove
  // that changing units twice left the width exact.
  f.report->SetUnits(utMMThousandths);
  EXPECT_EQ(setup->GetPaperWidth(), width);
  EXPECT_EQ(setup->PageDef()->mmWidth(), width);
}

// Positions are given as text in the report's units and converted on setting: "10" mm becomes
// "10000" and "105.5" becomes "105500".
TEST(Report, ColumnPositionsAreStoredInThousandthsOfAMillimetre) {
  ReportFixture f;
  f.report->SetUnits(utMillimeters);
  TStringList positions;
  positions.Add("10");
  // Text that is no number is stored as "0" and keeps its place, so the positions after it still
  // belong to their own columns.
  positions.Add("abc");
  positions.Add("105.5");
  f.report->SetColumnPositions(&positions);
  TStringList* stored = f.report->StoredColumnPositions();
  ASSERT_EQ(stored->Count(), 3);
  EXPECT_EQ(stored->Strings(0), "10000");
  EXPECT_EQ(stored->Strings(1), "0");
  EXPECT_EQ(stored->Strings(2), "105500");
  // Reading goes the other way, from the stored thousandths back to the report's units.
  EXPECT_EQ(f.report->ColumnPositions()->Strings(2), "105.5");
}

TEST(Report, SettingTwoColumnsOnAReportWithBandsAddsTheColumnBands) {
  ReportFixture f;
  // With one column this makes no column bands, so the two found below were added by SetColumns.
  f.report->CreateDefaultBands();
  f.report->SetColumns(2);
  EXPECT_NE(f.report->GetColumnHeaderBand(), nullptr);
  EXPECT_NE(f.report->GetColumnFooterBand(), nullptr);
}

TEST(Report, FindBandAnswersNilOutsideTheKindsAndGroups) {
  ReportFixture f;
  f.AddGroup();
  // With one group in the report, group number 0 is the only valid one for the group kinds; 1 and
  // -1 lie just outside, as 10 and -1 do for the kinds themselves.
  f.report->CreateMissingBands();
  EXPECT_NE(f.report->FindBand(ppBandKindNo::GroupHeader, 0), nullptr);
  EXPECT_EQ(f.report->FindBand(ppBandKindNo::GroupHeader, 1), nullptr);
  EXPECT_EQ(f.report->FindBand(ppBandKindNo::GroupFooter, -1), nullptr);
  EXPECT_EQ(f.report->FindBand(10), nullptr);
  EXPECT_EQ(f.report->FindBand(-1), nullptr);
}

TEST(Report, GetDetailBandCreatesOnceAndCreateBandRefusesAnExistingKind) {
  ReportFixture f;
  // Asking for the detail band creates it when there is none; a second call has to answer the same
  // band.
  TppBand* detail = f.report->GetDetailBand();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(f.report->GetDetailBand(), detail);
  EXPECT_EQ(f.report->BandCount(), 1);
  // Taken before the refused call: a band created first and rejected afterwards would stay behind
  // on the form and raise this count.
  const int owned = f.form->ComponentCount();
  EXPECT_EQ(f.report->CreateBand(ppBandKindNo::Detail), nullptr);
  EXPECT_EQ(f.form->ComponentCount(), owned);
  EXPECT_EQ(f.report->CreateBand(ppBandKindNo::GroupHeader, 0), nullptr);  // no such group
  // A band created by the report is owned by the form, not by the report, and gets a component
  // name.
  EXPECT_EQ(detail->Owner(), f.form.get());
  EXPECT_FALSE(detail->Name().empty());
}

TEST(Report, AJobOnAReportWithTwoGroupsCreatesTheirFourBands) {
  ReportFixture f;
  TppGroup* outer = f.AddGroup();
  TppGroup* inner = f.AddGroup();
  // Starting a job fills in what the layout lacks: header, detail and footer, and a header and
  // footer for each group, seven bands in all.
  f.report->StartJob();
  EXPECT_EQ(f.BandClassNames(), (Names{"TppHeaderBand", "TppGroupHeaderBand", "TppGroupHeaderBand", "TppDetailBand",
                                       "TppGroupFooterBand", "TppGroupFooterBand", "TppFooterBand"}));
  // Headers outermost first, footers innermost first.
  EXPECT_EQ(f.report->GetBand(1), outer->HeaderBand());
  EXPECT_EQ(f.report->GetBand(2), inner->HeaderBand());
  EXPECT_EQ(f.report->GetBand(4), inner->FooterBand());
  EXPECT_EQ(f.report->GetBand(5), outer->FooterBand());
  // Closes the job opened above, after the bands have been checked.
  f.report->EndJob();
}

TEST(Report, FreeingAGroupFreesItsBandsAndRenumbersTheOthers) {
  ReportFixture f;
  TppGroup* outer = f.AddGroup();
  TppGroup* inner = f.AddGroup();
  // Gives both groups their header and footer, so that the count taken next includes the two bands
  // that go with the outer group.
  f.report->CreateMissingBands();
  const int bands = f.report->BandCount();
  delete outer;
  EXPECT_EQ(f.report->BandCount(), bands - 2);
  // The inner group had number 1 and moves up to 0. Its header band reports the new number too,
  // and a search for group 0 must now find that band.
  EXPECT_EQ(inner->GroupNo(), 0);
  EXPECT_EQ(inner->HeaderBand()->GetGroupNo(), 0);
  EXPECT_EQ(f.report->FindBand(ppBandKindNo::GroupHeader, 0), inner->HeaderBand());
}

TEST(Report, DescriptionNamesTheMainReportAndItsPipeline) {
  ReportFixture f;
  String text;
  f.report->GetDescription(text);
  EXPECT_EQ(text, "Main: No Data Pipeline Assigned");
  auto* pipeline = new TSamplePipeline(f.form.get());
  // The description shows the pipeline's user name, in place of the fixed text used when there is
  // none.
  pipeline->SetUserName("Journal");
  f.report->SetDataPipeline(pipeline);
  f.report->GetDescription(text);
  EXPECT_EQ(text, "Main: Journal");
}

TEST(Report, AFreedPipelineLeavesNilAndAutoStop) {
  ReportFixture f;
  auto* pipeline = new TSamplePipeline(f.form.get());
  f.report->SetDataPipeline(pipeline);
  // Setting a pipeline turns AutoStop off; a report without data to run through has it on, which
  // is why freeing the pipeline below brings it back.
  EXPECT_FALSE(f.report->AutoStop());
  delete pipeline;
  EXPECT_EQ(f.report->DataPipeline(), nullptr);
  EXPECT_TRUE(f.report->AutoStop());
}

TEST(Report, AFreedReportIsNoLongerToldOfItsPipelinesEvents) {
  ReportFixture f;
  auto* pipeline = new TSamplePipeline(f.form.get());
  f.report->SetDataPipeline(pipeline);
  // Confirms that the report did register; otherwise the zero after the deletion would prove
  // nothing.
  ASSERT_EQ(pipeline->EventNotifyCount(), 1);
  // The fixture's pointer is not used from here on; the pipeline lives on with the form.
  delete f.report;
  EXPECT_EQ(pipeline->EventNotifyCount(), 0);
  // The pipeline keeps a second list of those to be told, and the report must be gone from that
  // one as well.
  EXPECT_EQ(pipeline->NotifyCount(), 0);
  // What a pipeline sends when its data changes reaches no freed report.
  pipeline->SendEventNotify(pipeline, ppEvent::PipelineDataChange, nullptr);
}

TEST(Report, MakeUniqueUserNameTakesTheFirstMissingNumber) {
  ReportFixture f;
  TppBand* detail = f.report->GetDetailBand();
  // Stays outside the bands and holds no number itself; it is passed in for its class, which gives
  // the base of the name.
  auto* fresh = new TSampleLabel(f.form.get());
  const String base = ppGetDefaultUserNameBase(fresh);
  // Taking 1 and 3 leaves a gap at 2, which has to be filled before 4 is considered.
  for (const char* number : {"1", "3"}) {
    auto* label = new TSampleLabel(f.form.get());
    label->SetBand(detail);
    label->SetUserName(base + number);
  }
  String name;
  f.report->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, base + "2");
  // A band keeps its own name.
  f.report->MakeUniqueUserName(detail, name);
  EXPECT_EQ(name, "Detail");
  // The search ignores case and covers bands and the report itself. The report answers to its user
  // name "Report", not to its component name Report1.
  EXPECT_EQ(f.report->FindUserName("detail"), detail);
  EXPECT_EQ(f.report->FindUserName("REPORT"), f.report);
}

// The numbers are read from the user names the bands' objects hold at each moment: letters
// in any case, a number as TryStrToInt reads it, objects of that very class only.
TEST(Report, MakeUniqueUserNameFollowsTheLayoutsNames) {
  ReportFixture f;
  TppBand* detail = f.report->GetDetailBand();
  auto* title = new TppTitleBand(f.form.get());
  title->SetReport(f.report);
  auto* fresh = new TSampleLabel(f.form.get());
  const String base = ppGetDefaultUserNameBase(fresh);
  // Asks for the next free name without giving it to the label, so repeated calls show the state
  // of the layout and do not change it.
  auto next = [&] {
    String name;
    f.report->MakeUniqueUserName(fresh, name);
    return name;
  };
  // Sets the band first and the name second, so the given name is the one the component ends up
  // with.
  auto place = [&](TppComponent* component, TppBand* band, const String& userName) {
    component->SetBand(band);
    component->SetUserName(userName);
    return component;
  };
  TppComponent* one = place(new TSampleLabel(f.form.get()), detail, UpperCase(base) + "1");
  place(new TSampleLabel(f.form.get()), title, base + "x2");                           // hexadecimal 2
  TppComponent* derived = place(new TSampleDataLabel(f.form.get()), detail, base + "3");  // not of the class
  // "04" reads as the number 4, so the leading zero does not make it a different name.
  TppComponent* four = place(new TSampleLabel(f.form.get()), detail, base + "04");
  // Numbers 1, 2 and 4 are taken. The 3 belongs to a derived class and does not count, so 3 is the
  // first one free.
  EXPECT_EQ(next(), base + "3");

  delete derived;
  // In lower case and in another band, this label still takes 3. Now 1 to 4 are in use and the
  // answer is 5.
  place(new TSampleLabel(f.form.get()), title, LowerCase(base) + "3");
  EXPECT_EQ(next(), base + "5");
  // "Four" is no number, so 4 becomes free although the label is still in the band.
  four->SetUserName(base + "Four");
  EXPECT_EQ(next(), base + "4");
  four->SetBand(nullptr);
  four->SetUserName(base + "4");
  EXPECT_EQ(next(), base + "4");  // out of the bands it counts no more
  // Back in its band, the label's number 4 counts again and the next free one is 5.
  four->SetBand(detail);
  EXPECT_EQ(next(), base + "5");
  delete one;
  EXPECT_EQ(next(), base + "1");
  // Asked about one already placed, its own name does not count.
  String own;
  // The label being asked about holds 4, and 1 has just been freed, so the lowest free number is
  // 1, not its present one.
  f.report->MakeUniqueUserName(four, own);
  EXPECT_EQ(own, base + "1");
  // With 1 taken again, 1 to 3 are in use by others. The label's own 4 is left out of the count
  // and is therefore what it gets back.
  place(new TSampleLabel(f.form.get()), detail, base + "1");
  f.report->MakeUniqueUserName(four, own);
  EXPECT_EQ(own, base + "4");
  // A band freed takes its objects' numbers along.
  delete title;
  // The title band held 2, written as x2, and the lower-case 3. With both gone, 1 and 4 remain and
  // 2 is the first free number.
  EXPECT_EQ(next(), base + "2");
}

// Follows one set of names through renaming, moving, removal and deletion, and looks them up after
// each step. A lookup that remembers names has to drop or refresh them at each of these points.
TEST(Report, UserNamesAreFoundAsTheLayoutChanges) {
  ReportFixture f;
  TppBand* detail = f.report->GetDetailBand();
  auto* title = new TppTitleBand(f.form.get());
  title->SetReport(f.report);
  auto* label = new TSampleLabel(f.form.get());
  label->SetBand(detail);
  label->SetUserName("Total");
  auto* region = new TppRegion(f.form.get());
  region->SetBand(detail);
  auto* inRegion = new TSampleLabel(f.form.get());
  // This label reaches the report by way of the region, which sits in the detail band; the search
  // must go into regions too.
  inRegion->SetRegion(region);
  inRegion->SetUserName("Boxed");
  TppGroup* group = f.AddGroup();
  group->SetUserName("ByDept");
  struct Case {
    const char* name;
    TppCommunicator* found;
  };
  // A nullptr in a case means that the name must not be found, so the same helper checks both old
  // and new names.
  const auto expectFound = [&f](std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(f.report->FindUserName(c.name), c.found) << c.name;
  };
  expectFound({{"TITLE", title}, {"total", label}, {"boxed", inRegion}, {"bydept", group}, {"Nothing", nullptr}});

  // Renamed, moved between bands, taken out of its band, freed.
  label->SetUserName("Sum");
  inRegion->SetUserName("Framed");
  expectFound({{"Total", nullptr}, {"Sum", label}, {"Boxed", nullptr}, {"Framed", inRegion}});
  // A move inside the report keeps the name known.
  label->SetBand(title);
  expectFound({{"Sum", label}});
  label->SetBand(nullptr);
  expectFound({{"Sum", nullptr}});
  label->SetBand(detail);
  expectFound({{"Sum", label}});
  delete inRegion;
  expectFound({{"Framed", nullptr}});
  // A band that leaves the report takes its objects with it, and brings them back.
  title->SetReport(nullptr);
  // The label joins a band that is outside the report at this moment, so both names vanish. When
  // the band returns, both are found again without being set anew.
  label->SetBand(title);
  expectFound({{"Title", nullptr}, {"Sum", nullptr}});
  title->SetReport(f.report);
  expectFound({{"Title", title}, {"Sum", label}});

  // Two objects with one name (named in another report of the same form, then moved in): the
  // first in the layout's order answers, the title band's before the detail band's.
  auto* other = new TppReport(f.form.get());
  auto* stranger = new TSampleLabel(f.form.get());
  // Named while in another report, where no other object is called "Sum", so the name is accepted
  // as given.
  stranger->SetBand(other->GetDetailBand());
  stranger->SetUserName("Sum");
  // A precondition of the steps below: without two equal names the order of the answer would not
  // be tested.
  ASSERT_EQ(stranger->UserName(), "Sum");
  label->SetBand(detail);
  stranger->SetBand(title);
  // The stranger came in last but stands in the title band, so the layout's order decides, not the
  // order of arrival. Once it is freed, the label in the detail band answers.
  expectFound({{"sum", stranger}});
  delete stranger;
  expectFound({{"sum", label}});
  // Objects of another report are not this report's.
  auto* outsider = new TSampleLabel(f.form.get());
  outsider->SetBand(other->GetDetailBand());
  outsider->SetUserName("Elsewhere");
  expectFound({{"Elsewhere", nullptr}});
  EXPECT_EQ(other->FindUserName("Elsewhere"), outsider);
  // A group taken out of the report is no longer found, although it still exists.
  group->SetReport(nullptr);
  expectFound({{"ByDept", nullptr}});
}

// PageEnd compares the engine's absolute page number with the limit: page 1 of 2 goes on, page 2
// marks the last page as reached.
TEST(Report, PageEndStopsAtThePageLimit) {
  ReportFixture f;
  f.report->SetPageLimit(2);
  auto recorder = std::make_unique<TEventRecorder>(std::initializer_list<Integer>{17});
  f.report->AddEventNotify(recorder.get());
  f.report->Engine()->SetAbsolutePageNo(1);
  f.report->PageEnd();
  EXPECT_FALSE(f.report->Engine()->LastPageReached());
  f.report->Engine()->SetAbsolutePageNo(2);
  f.report->PageEnd();
  EXPECT_TRUE(f.report->Engine()->LastPageReached());
  // The event is sent by both calls, also by the one that reaches the limit.
  EXPECT_EQ(recorder->heard, (std::vector<Integer>{17, 17}));
}

TEST(Report, CancelOnErrorRaisesThePrintErrorWithTheCause) {
  ReportFixture f;
  try {
    f.report->CancelOnError(Exception("Pipeline plJournal cannot be opened"));
    // Reached when CancelOnError returns normally, which would otherwise let the test pass without
    // checking anything.
    FAIL() << "no error raised";
  } catch (const EPrintError& e) {
    // The cause's own message follows the general sentence after an empty line.
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nPipeline plJournal cannot be opened");
  }
}

// The conversion depends on the version number. Below 4100 AutoStop is turned off, and below 3000
// the report also becomes two-pass and its column positions are converted.
TEST(Report, ConversionsOfOlderLayouts) {
  {
    ReportFixture f;
    // 4000 lies between the two limits, so AutoStop changes while the pass setting stays at its
    // default.
    f.report->ConvertFromVersion(4000);
    EXPECT_FALSE(f.report->AutoStop());
    EXPECT_EQ(f.report->PassSetting(), psOnePass);
  }
  {
    ReportFixture f;
    f.report->SetUnits(utMillimeters);
    // Added to the stored list directly, as reading an old layout would leave them;
    // SetColumnPositions would convert them at once.
    f.report->StoredColumnPositions()->Add("10");
    f.report->StoredColumnPositions()->Add("x");
    // Treats the stored strings as values in the report's units: "10" mm becomes "10000". Text
    // that is no number becomes empty here, unlike the "0" that SetColumnPositions stores.
    f.report->ConvertFromVersion(2000);
    EXPECT_EQ(f.report->StoredColumnPositions()->Strings(0), "10000");
    EXPECT_EQ(f.report->StoredColumnPositions()->Strings(1), "");
    EXPECT_EQ(f.report->PassSetting(), psTwoPass);
    EXPECT_FALSE(f.report->AutoStop());
    EXPECT_TRUE(f.report->Modified());
  }
  {
    ReportFixture f;
    // Above both limits, so the default AutoStop is left alone.
    f.report->ConvertFromVersion(7040);
    EXPECT_TRUE(f.report->AutoStop());
  }
}

// Bands and groups are moved, not copied: the source ends up empty and the very same objects
// belong to the target. Settings and events are copied over.
TEST(Report, TransferMovesTheLayoutAndCopiesTheSettings) {
  ReportFixture f;
  auto* source = new TppReport(f.form.get());
  source->SetName("Report2");
  source->SetColumns(2);
  source->SetPageLimit(5);
  source->SetPassSetting(psTwoPass);
  source->SetNoDataBehaviors({ndBlankReport});
  source->OnStartPage = TNotifyEvent(f.form.get(), &TSampleForm::Band1Print);
  source->OnEndSecondPass = TNotifyEvent(f.form.get(), &TSampleForm::Band1Print);
  auto* group = new TppGroup(f.form.get());
  group->SetReport(source);
  source->CreateMissingBands();
  // Noted before the transfer, since the source has no bands left afterwards.
  const int bands = source->BandCount();
  f.report->GetDetailBand();  // replaced by the source's layout

  f.report->Transfer(source);
  EXPECT_EQ(source->BandCount(), 0);
  EXPECT_EQ(source->GetGroupCount(), 0);
  // An equal count shows that the target's earlier detail band did not stay beside the one moved
  // in.
  EXPECT_EQ(f.report->BandCount(), bands);
  ASSERT_EQ(f.report->GetGroupCount(), 1);
  EXPECT_EQ(f.report->GetGroup(0), group);
  // The bands of a moved group have to point to the new report as well, not just the group itself.
  EXPECT_EQ(group->HeaderBand()->Report(), f.report);
  EXPECT_EQ(f.report->Columns(), 2);
  EXPECT_EQ(f.report->PageLimit(), 5);
  EXPECT_EQ(f.report->PassSetting(), psTwoPass);
  EXPECT_EQ(f.report->NoDataBehaviors(), TppNoDataBehaviors{ndBlankReport});
  EXPECT_TRUE(f.report->OnStartPage.Assigned());
  EXPECT_TRUE(f.report->OnEndSecondPass.Assigned());
  for (int i = 0; i < f.report->BandCount(); ++i) EXPECT_EQ(f.report->GetBand(i)->Report(), f.report);
}

TEST(ChildReport, ResetCancelAndModifiedGoToTheMainReport) {
  ReportFixture f;
  auto* child = new TppChildReport(f.form.get());
  child->SetParentReport(f.report);
  EXPECT_EQ(child->GetMainReport(), f.report);
  // The counter is compared with its value before the call, so the test does not depend on how
  // many resets building the fixture caused.
  const Integer resets = f.report->ResetCount();
  child->Reset();
  EXPECT_GT(f.report->ResetCount(), resets);
  // Cleared first, since setting up the child may already have marked the main report as modified.
  f.report->SetModified(false);
  child->SetModified(true);
  EXPECT_TRUE(f.report->Modified());
  child->SetEngineStates(ppEngineState::FirstPass);
  // The mask looks at this one state bit and leaves the engine's other states out of the check.
  EXPECT_EQ(f.report->Engine()->State() & ppEngineState::FirstPass, ppEngineState::FirstPass);
  delete f.report;  // the child forgets its parent
  // The object is gone, so the fixture's pointer is cleared to keep it from being used again.
  f.report = nullptr;
  EXPECT_EQ(child->ParentReport(), nullptr);
  // Without a parent, a child report is its own main report.
  EXPECT_EQ(child->GetMainReport(), child);
}

}  // namespace

namespace {

// A designer stand-in: records the report messages it receives (wParam 5050).
class TDesignerRecorder : public TCustomControl {
  KOVAR_CLASS(TDesignerRecorder, TCustomControl)
  using OwnerType = TComponent;

 public:
  explicit TDesignerRecorder(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Keeps the messages marked with the designer parameter, so ordinary window messages do not get
  // into the list. Each message, recorded or not, goes on to the base class.
  void WndProc(TMessage& Message) override {
    if (Message.WParam == ppDesignerMessageParam) heard.emplace_back(Message.Msg, Message.LParam);
    TCustomControl::WndProc(Message);
  }
  // Message number and LParam in order of arrival. The tests compare the whole list, so an extra,
  // missing or misplaced message fails them.
  std::vector<std::pair<Cardinal, LPARAM>> heard;
};

TEST(Report, TheAttachedDesignerHearsTheReportsMessages) {
  ReportFixture f;
  auto designer = std::make_unique<TDesignerRecorder>(nullptr);
  // Messages about the report itself carry its address as LParam; those about a band carry the
  // band's address.
  const auto self = reinterpret_cast<LPARAM>(f.report);
  f.report->SetReportDesigner(designer.get());
  f.report->SetUnits(utMillimeters);
  // From here on the report counts as being designed, which is why the new band also asks for its
  // design controls.
  f.report->AddFlags(ppcfDesigning);
  TppBand* detail = f.report->GetDetailBand();
  // Without this the posted message would still be waiting in the queue when the band is deleted
  // below, and would be missing from its place in the list.
  Application->ProcessMessages();  // the band-added message is posted
  f.report->SetGeneratingPage(true);
  // The units do change here, from millimetres to inches, but the list below has no entry for it.
  f.report->SetUnits(utInches);  // nothing while a page is generated
  f.report->SetGeneratingPage(false);
  delete detail;
  using Heard = std::vector<std::pair<Cardinal, LPARAM>>;
  EXPECT_EQ(designer->heard, (Heard{{ppDesignerMsg::DesignerAttached, self},
                                    {ppDesignerMsg::UnitsChanged, static_cast<LPARAM>(utMillimeters)},
                                    // a band joining a designed report asks for its panel
                                    {ppDesignerMsg::BandDesignControlsCreated, reinterpret_cast<LPARAM>(detail)},
                                    {ppDesignerMsg::BandAdded, reinterpret_cast<LPARAM>(detail)},
                                    {ppDesignerMsg::BandDestroying, reinterpret_cast<LPARAM>(detail)},
                                    {ppDesignerMsg::BandRemoved, reinterpret_cast<LPARAM>(detail)}}));
  designer.reset();  // the report forgets a freed designer
  EXPECT_EQ(f.report->ReportDesigner(), nullptr);
  // Another real change of units, made with no designer attached: a leftover pointer to the freed
  // window would be used at this point.
  f.report->SetUnits(utMillimeters);
}

// Bands and components tell the report's designer of their own changes, each with the marker.
TEST(Report, BandsAndComponentsSendTheirDesignerMessages) {
  ReportFixture f;
  // Created before the designer is attached, so its own arrival is not among the messages.
  TppBand* detail = f.report->GetDetailBand();
  auto designer = std::make_unique<TDesignerRecorder>(nullptr);
  f.report->SetReportDesigner(designer.get());
  // Drops the message that attaching sends, so the list starts with what the label does.
  designer->heard.clear();
  const auto of = [](const void* object) { return reinterpret_cast<LPARAM>(object); };
  using Heard = std::vector<std::pair<Cardinal, LPARAM>>;

  auto* label = new TSampleLabel(f.form.get());
  label->SetUserName("Amount");  // outside a band: no report to tell
  label->SetBand(detail);
  label->SetUserName("Total");
  label->SetUserName("Total");  // unchanged: no message
  // A real change of height gives one message; setting the same height again in the next line
  // gives none.
  detail->SetSpHeight(detail->GetSpHeight() + 20);
  detail->SetSpHeight(detail->GetSpHeight());
  EXPECT_EQ(designer->heard, (Heard{{ppDesignerMsg::ComponentAdded, of(label)},
                                    {ppDesignerMsg::NameChanged, of(label)},
                                    {ppDesignerMsg::BandHeightChanged, of(detail)}}));

  designer->heard.clear();
  auto* moved = new TSampleLabel(f.form.get());
  moved->SetUserName("Moved");
  moved->SetBand(detail);
  moved->SetBand(nullptr);
  // The label was removed from its band first, so the list shows it added and removed but not
  // being destroyed. The label deleted next is still in the band and sends both, destroying before
  // removed.
  delete moved;  // outside any band: no report to tell
  delete label;
  EXPECT_EQ(designer->heard, (Heard{{ppDesignerMsg::ComponentAdded, of(moved)},
                                    {ppDesignerMsg::ComponentRemoved, of(moved)},
                                    {ppDesignerMsg::ComponentDestroying, of(label)},
                                    {ppDesignerMsg::ComponentRemoved, of(label)}}));

  designer->heard.clear();
  auto* last = new TSampleLabel(f.form.get());
  last->SetBand(detail);
  // Cleared again, since putting the label into the band has just sent a message of its own.
  designer->heard.clear();
  delete detail;  // the band tells first, then its components go
  EXPECT_EQ(designer->heard, (Heard{{ppDesignerMsg::BandDestroying, of(detail)},
                                    {ppDesignerMsg::ComponentDestroying, of(last)},
                                    {ppDesignerMsg::ComponentRemoved, of(last)}}));
  f.report->SetReportDesigner(nullptr);
}

// A child is renamed when its name begins with the report's old name: the prefix Report1 is
// replaced by Journal and the rest, Label3, stays.
TEST(Report, RenamingInTheDesignStateRenamesTheChildrenNamedAfterTheReport) {
  ReportFixture f;
  TppBand* detail = f.report->GetDetailBand();
  auto* mine = new TSampleLabel(f.form.get());
  mine->SetName("Report1Label3");
  mine->SetBand(detail);
  auto* other = new TSampleLabel(f.form.get());
  // Does not begin with the report's name, so it has to survive the renaming unchanged.
  other->SetName("TotalLabel");
  other->SetBand(detail);
  // Set before the renaming, because the children follow the report's name in the design state.
  f.report->AddFlags(ppcfDesigning);
  f.report->SetName("Journal");
  EXPECT_EQ(mine->Name(), "JournalLabel3");
  EXPECT_EQ(other->Name(), "TotalLabel");
}

}  // namespace
