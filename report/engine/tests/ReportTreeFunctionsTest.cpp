// The free functions over a report's tree: numbers in user names, the drop-down lists of
// texts, drill-down and shift-relative candidates and field names, the shift-relative test,
// memo tab stops localised on load, and components made for a report, on a real report with
// its default bands, real labels, shapes and memos and a dataset pipeline.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Shape.h"
#include "report/engine/Stretchable.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace {

using Entries = std::vector<std::pair<String, TObject*>>;

// Pairs each string with the object stored beside it, so one comparison checks text, order and
// pointer together. A string added without an object yields nullptr, as the "kept" entries below
// expect.
Entries EntriesOf(const TStrings& list) {
  Entries entries;
  for (int i = 0; i < list.Count(); ++i) entries.emplace_back(list[i], list.Objects(i));
  return entries;
}

class ReportTree : public ::testing::Test {
 protected:
  // The form owns the report and whatever Add makes, which is why the tests delete none of them
  // and can count new components through form.ComponentCount().
  ReportTree() {
    EnsureGuiApplication();
    form.SetName("Form1");
    report = new TppReport(&form);
    report->SetName("Report1");
  }

  template <class T>
  T* Add(TppBand* band, const String& name) {
    // The form is the owner while the band is only the place in the report, so a component can
    // exist in the form and yet be in no band.
    auto* component = new T(&form);
    component->SetName(name);
    component->SetBand(band);
    return component;
  }
  TppLabel* AddLabel(TppBand* band, const String& name, const String& caption) {
    auto* label = Add<TppLabel>(band, name);
    label->SetCaption(caption);
    return label;
  }

  TppDumpTextMeasurer measurer;
  // Declared after the measurer, so it is destroyed before it; the report pointer below refers to
  // an object of this form and is not freed separately.
  TComponent form{nullptr};
  TppReport* report = nullptr;
};

}  // namespace

TEST_F(ReportTree, UserNameNumberReadsTheNumberAfterThePrefix) {
  report->CreateDefaultBands();
  // The prefix must stand at the start and match in case, otherwise the number keeps its 99. Once
  // the prefix matches, the number is overwritten: "Label12" gives 12, while "LabelX" and "Label"
  // give 0 and false. "Label0" is refused too, so a result of true comes with a number above zero
  // in these cases.
  struct Case {
    const char* userName;
    bool result;
    Integer number;  // after starting from 99
  } cases[] = {
      {"Label12", true, 12}, {"Label0", false, 0},   {"LabelX", false, 0},  {"Label", false, 0},
      {"MyLabel3", false, 99}, {"label4", false, 99}, {"Lab5", false, 99},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userName);
    // The labels of earlier cases stay in the form, so each gets its own component name, ppCase1
    // to ppCase7. The name under test is the user name set next.
    TppLabel* label = Add<TppLabel>(report->GetDetailBand(), "ppCase" + IntToStr(++n));
    label->SetUserName(c.userName);
    // Guards the case itself: had the setter altered the text, the checks below would be about a
    // different name.
    ASSERT_EQ(label->UserName(), c.userName);
    Integer number = 99;
    EXPECT_EQ(ppUserNameNumber("Label", label, number), c.result);
    EXPECT_EQ(number, c.number);
  }

  Integer number = 99;
  TComponent plain(nullptr);
  // The component name would give 7 if it were read. A plain component has no user name, so the
  // answer is false and the number stays untouched, just as for nullptr.
  plain.SetName("Label7");
  EXPECT_FALSE(ppUserNameNumber("Label", &plain, number));
  EXPECT_FALSE(ppUserNameNumber("Label", nullptr, number));
  EXPECT_EQ(number, 99);
}

TEST_F(ReportTree, TextComponentsAreListedBandByBandAsNamesOrDescriptions) {
  report->CreateDefaultBands();
  // Made detail first: the list follows the bands, not the order of making.
  TppLabel* employee = AddLabel(report->GetDetailBand(), "ppLabel1", "Employee");
  // Holds no text, so it must be missing from both lists although it stands between two labels of
  // the same band.
  Add<TppShape>(report->GetDetailBand(), "ppShape1");
  TppLabel* wage = AddLabel(report->GetDetailBand(), "ppLabel2", "Wage");
  TppLabel* company = AddLabel(report->GetHeaderBand(), "ppLabel3", "Company");

  TStringList names;
  // An entry present beforehand shows that the function appends and does not clear the list.
  names.Add("kept");
  ppListTextComponents(report, &names, false);
  EXPECT_EQ(EntriesOf(names), (Entries{{"kept", nullptr}, {"ppLabel3", company}, {"ppLabel1", employee}, {"ppLabel2", wage}}));

  // A description is the user name, a colon and the caption, so ppLabel3 with the caption
  // "Company" becomes "Label3: Company". The objects and their order are the same as in the list
  // of names.
  TStringList descriptions;
  ppListTextComponents(report, &descriptions, true);
  EXPECT_EQ(EntriesOf(descriptions),
            (Entries{{"Label3: Company", company}, {"Label1: Employee", employee}, {"Label2: Wage", wage}}));
}

TEST_F(ReportTree, TextComponentsOfABandlessReportOrANonReportAreNone) {
  TStringList list;
  list.Add("kept");
  ppListTextComponents(report, &list, true);
  EXPECT_EQ(EntriesOf(list), (Entries{{"kept", nullptr}}));

  report->CreateDefaultBands();
  // From here the report does have a text to list, so the empty results below come from the
  // argument passed and not from an empty tree. Neither a label nor a band is taken as a way up to
  // its report.
  TppLabel* label = AddLabel(report->GetDetailBand(), "ppLabel1", "Employee");
  ppListTextComponents(label, &list, true);
  ppListTextComponents(report->GetDetailBand(), &list, true);
  ppListTextComponents(nullptr, &list, true);
  // There is no list to inspect here; the call only has to return without touching anything.
  ppListTextComponents(report, nullptr, true);
  EXPECT_EQ(EntriesOf(list), (Entries{{"kept", nullptr}}));
}

// The asking component is left out, shapes count as well as texts, and the label in the header
// band stays out because the search keeps to the band of the asking component.
TEST_F(ReportTree, DrillDownCandidatesAreTheOtherComponentsOfTheBand) {
  report->CreateDefaultBands();
  TppLabel* employee = AddLabel(report->GetDetailBand(), "ppLabel1", "Employee");
  TppShape* frame = Add<TppShape>(report->GetDetailBand(), "ppShape1");
  TppLabel* wage = AddLabel(report->GetDetailBand(), "ppLabel2", "Wage");
  AddLabel(report->GetHeaderBand(), "ppLabel3", "Company");

  TStringList names;
  ppListDrillDownCandidates(frame, &names, false);
  EXPECT_EQ(EntriesOf(names), (Entries{{"ppLabel1", employee}, {"ppLabel2", wage}}));
  TStringList descriptions;
  ppListDrillDownCandidates(employee, &descriptions, true);
  // A shape has no caption, so its description is the user name alone, without a colon.
  EXPECT_EQ(EntriesOf(descriptions), (Entries{{"Shape1", frame}, {"Label2: Wage", wage}}));

  // Without a band, or for what is no component, there is nothing to offer.
  TStringList none;
  // Owned by the form but placed in no band, so it has no neighbours to offer.
  auto* loose = new TppLabel(&form);
  ppListDrillDownCandidates(loose, &none, false);
  ppListDrillDownCandidates(report, &none, false);
  ppListDrillDownCandidates(nullptr, &none, false);
  EXPECT_EQ(none.Count(), 0);
}

namespace {

// A report whose pipeline reads an in-memory staff table: EMPNO, and NAME shown as
// "Employee name".
class ReportFieldNames : public ReportTree {
 protected:
  // The definitions, the opening and the links come before the alias because the last line
  // dereferences the field found for NAME at once.
  ReportFieldNames() {
    data.FieldDefs()->Add("EMPNO", ftInteger);
    data.FieldDefs()->Add("NAME", ftString, 20);
    data.Open();
    source.SetDataSet(&data);
    pipeline = new TppDBPipeline(&form);
    pipeline->SetName("plStaff");
    pipeline->SetUserName("Staff");
    pipeline->SetDataSource(&source);
    // Only NAME gets an alias that differs from its field name, which lets a test tell which of
    // the two was listed.
    pipeline->GetFieldForName("NAME")->SetFieldAlias("Employee name");
  }

  TMemDataSet data;
  TDataSource source{nullptr};
  TppDBPipeline* pipeline = nullptr;
};

}  // namespace

TEST_F(ReportFieldNames, ThePipelinesFieldsAreAppendedWithThePipelineAsObject) {
  report->SetDataPipeline(pipeline);
  report->CreateDefaultBands();  // the detail band follows the report's pipeline: listed once
  // Unqualified entries are bare field names, so the alias is ignored and NAME stays "NAME".
  // Qualified ones join the pipeline's user name and the field's alias with a dot, giving
  // "Staff.Employee name"; EMPNO, given no alias, appears as "Staff.EMPNO". The object is the
  // pipeline in both forms.
  struct Case {
    bool qualified;
    Entries expected;
  } cases[] = {
      {false, {{"kept", nullptr}, {"EMPNO", pipeline}, {"NAME", pipeline}}},
      {true, {{"kept", nullptr}, {"Staff.EMPNO", pipeline}, {"Staff.Employee name", pipeline}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qualified);
    TStringList list;
    list.Add("kept");
    ppListReportFieldNames(report, &list, c.qualified);
    EXPECT_EQ(EntriesOf(list), c.expected);
  }
}

TEST_F(ReportFieldNames, WithoutPipelineOrReportNothingIsListed) {
  report->CreateDefaultBands();
  TStringList list;
  ppListReportFieldNames(report, &list, true);
  // Set only after the first call, which had to find no pipeline. The calls that follow therefore
  // list nothing because of what they are given, not for lack of fields.
  report->SetDataPipeline(pipeline);
  ppListReportFieldNames(report->GetDetailBand(), &list, true);
  ppListReportFieldNames(pipeline, &list, true);
  ppListReportFieldNames(report, nullptr, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ReportTree, CreatedComponentsTakeUniqueNamesAndUserNamesAndJoinTheReportsOwner) {
  report->CreateDefaultBands();
  AddLabel(report->GetDetailBand(), "ppLabel1", "Employee");
  // Counted after the label is made, so the difference at the end is just the three components
  // created by the function.
  const int owned = form.ComponentCount();

  auto* first = dynamic_cast<TppLabel*>(ppCreateReportComponent(report, TppLabel::StaticClass()));
  ASSERT_NE(first, nullptr);
  // Still in no band: the next one must not take its names either.
  auto* second = dynamic_cast<TppLabel*>(ppCreateReportComponent(report, TppLabel::StaticClass()));
  ASSERT_NE(second, nullptr);
  auto* shape = dynamic_cast<TppShape*>(ppCreateReportComponent(report, TppShape::StaticClass()));
  ASSERT_NE(shape, nullptr);
  // ppLabel1 is taken, so the labels go on with 2 and 3. The shape starts at 1, since numbers run
  // separately for each class, and the user name is the component name without its "pp".
  EXPECT_EQ(first->Name(), "ppLabel2");
  EXPECT_EQ(first->UserName(), "Label2");
  EXPECT_EQ(second->Name(), "ppLabel3");
  EXPECT_EQ(second->UserName(), "Label3");
  EXPECT_EQ(shape->Name(), "ppShape1");
  EXPECT_EQ(shape->UserName(), "Shape1");
  EXPECT_EQ(form.ComponentCount(), owned + 3);
  EXPECT_EQ(first->Owner(), &form);
  // The function names the component and gives it an owner, but leaves placing it in a band to the
  // caller.
  EXPECT_EQ(first->Band(), nullptr);

  // A report of no owner keeps them itself.
  auto* alone = new TppReport(nullptr);
  std::unique_ptr<TppReport> freed(alone);
  alone->SetName("Report2");
  TComponent* mine = ppCreateReportComponent(alone, TppLabel::StaticClass());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Owner(), alone);
  // The form already holds a ppLabel1, yet the name is free here: it has to be unique among the
  // components of this report, not across reports.
  EXPECT_EQ(mine->Name(), "ppLabel1");
}

TEST_F(ReportTree, NothingIsCreatedForANonReportOrAClassThatIsNoComponent) {
  const int owned = form.ComponentCount();
  // A component, but not part of a report, so it is refused like nullptr.
  TComponent plain(nullptr);
  EXPECT_EQ(ppCreateReportComponent(nullptr, TppLabel::StaticClass()), nullptr);
  EXPECT_EQ(ppCreateReportComponent(&plain, TppLabel::StaticClass()), nullptr);
  EXPECT_EQ(ppCreateReportComponent(report, nullptr), nullptr);
  // A valid class that can be instantiated but does not descend from a component: the answer is
  // nullptr, not an exception.
  EXPECT_EQ(ppCreateReportComponent(report, TStringList::StaticClass()), nullptr);
  // An abstract class cannot be made: a clear error, and nothing is left behind.
  EXPECT_THROW(ppCreateReportComponent(report, TppComponent::StaticClass()), EInvalidOperation);
  // Checked after the throwing call as well, so a half-made component left in the form would show
  // up here.
  EXPECT_EQ(form.ComponentCount(), owned);
}

namespace {

// A designer window that makes the components itself, into the form it designs.
class TMakingDesigner : public TCustomControl, public IppComponentCreator {
  KOVAR_CLASS(TMakingDesigner, TCustomControl)
  using OwnerType = TComponent;

 public:
  explicit TMakingDesigner(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Makes the instance without an owner and then inserts it into home, leaving the name unset. The
  // names the test finds afterwards therefore come from ppCreateReportComponent. Requests and
  // results are recorded in the order of the calls.
  TComponent* CreateComponent(TClass aClass, TComponent* aParent, Integer aLeft, Integer aTop, Integer aWidth,
                              Integer aHeight) override {
    asked.push_back({aParent == nullptr, aLeft, aTop, aWidth, aHeight});
    auto* component = static_cast<TComponent*>(aClass->NewInstance(nullptr));
    home->InsertComponent(component);
    made.push_back(component);
    return component;
  }
  struct Request {
    bool noParent;
    Integer left, top, width, height;
    // The defaulted comparison lets the test compare whole vectors of requests at once.
    bool operator==(const Request&) const = default;
  };
  // Must be set before the first request, because CreateComponent uses it without a check.
  TComponent* home = nullptr;
  std::vector<Request> asked;
  std::vector<TComponent*> made;
};

}  // namespace

TEST_F(ReportTree, AnAttachedDesignerMakesTheComponentAndTheReportNamesIt) {
  report->CreateDefaultBands();
  AddLabel(report->GetDetailBand(), "ppLabel1", "Employee");
  TMakingDesigner designer(nullptr);
  designer.home = &form;
  const int owned = form.ComponentCount();

  // A link alone is no attached designer: the report makes the component itself.
  report->SetDesignerLink(&designer);
  // This label takes the name ppLabel2, which is why the two made by the designer further down are
  // numbered 3 and 4.
  ASSERT_NE(ppCreateReportComponent(report, TppLabel::StaticClass()), nullptr);
  EXPECT_TRUE(designer.asked.empty());

  // Attached, it is asked for the report and for the objects below it.
  report->SetReportDesigner(&designer);
  std::vector<TComponent*> returned;
  // The casts give both elements the type TObject*, which the braced list needs to be deduced.
  for (TObject* asker : {static_cast<TObject*>(report), static_cast<TObject*>(report->GetDetailBand())})
    returned.push_back(ppCreateReportComponent(asker, TppLabel::StaticClass()));
  // The caller gets the very objects the designer made, not copies or replacements.
  EXPECT_EQ(returned, designer.made);
  using Requests = std::vector<TMakingDesigner::Request>;
  // No parent is passed and place and size are all -1, also when the request comes through the
  // detail band.
  EXPECT_EQ(designer.asked, (Requests{{true, -1, -1, -1, -1}, {true, -1, -1, -1, -1}}));
  ASSERT_EQ(designer.made.size(), 2u);
  EXPECT_EQ(designer.made[0]->Name(), "ppLabel3");
  EXPECT_EQ(dynamic_cast<TppLabel*>(designer.made[0])->UserName(), "Label3");
  EXPECT_EQ(designer.made[1]->Name(), "ppLabel4");
  EXPECT_EQ(dynamic_cast<TppLabel*>(designer.made[1])->UserName(), "Label4");
  // One label made by the report and two inserted by the designer.
  EXPECT_EQ(form.ComponentCount(), owned + 3);
  report->SetReportDesigner(nullptr);
}

namespace {

// A stretchable whose chain of targets loops, which the real setter never lets happen.
class TLoopingStretchable : public TppStretchable {
  KOVAR_CLASS(TLoopingStretchable, TppStretchable)
  using OwnerType = TComponent;

 public:
  explicit TLoopingStretchable(TComponent* AOwner) : TppStretchable(AOwner) {}
  // The walk along a chain asks this virtual method for the next target, so returning next
  // supplies a loop without going through the setter.
  TppComponent* ShiftSource() override { return next; }
  TppComponent* next = nullptr;
};

}  // namespace

TEST_F(ReportTree, ShiftingRelativeIsRefusedForTheComponentItsChainAndTheContentsOfItsRegion) {
  report->CreateDefaultBands();
  TppBand* detail = report->GetDetailBand();
  auto* a = Add<TppMemo>(detail, "ppMemoA");
  auto* b = Add<TppMemo>(detail, "ppMemoB");
  auto* c = Add<TppMemo>(detail, "ppMemoC");
  auto* d = Add<TppMemo>(detail, "ppMemoD");
  auto* region = Add<TppRegion>(detail, "ppRegion1");
  auto* inside = Add<TppMemo>(detail, "ppMemoE");
  inside->SetRegion(region);
  // Had the memo not entered the region, the two region cases below would test nothing.
  ASSERT_EQ(inside->Region(), region);
  // Builds the chain C to B to A: C shifts relative to B, and B relative to A.
  b->SetShiftRelativeTo(a);
  c->SetShiftRelativeTo(b);

  // A candidate is refused when following its own targets leads back to the component. For A and C
  // the walk goes from C to B to A and meets A, so the choice would close a loop. The region cases
  // are one-sided: a region may not follow its contents, but the contents may follow the region.
  struct Case {
    const char* what;
    TppComponent* component;
    TppComponent* candidate;
    bool allowed;
  } cases[] = {
      {"no candidate", a, nullptr, true},
      {"itself", a, a, false},
      {"one shifting relative to it", a, b, false},
      {"one shifting relative to that one", a, c, false},
      {"its own target", b, a, true},
      {"an unrelated one", a, d, true},
      {"one in its region", region, inside, false},
      {"the region it is in", inside, region, true},
  };
  for (const Case& k : cases) EXPECT_EQ(ppCanShiftRelativeTo(k.component, k.candidate), k.allowed) << k.what;
}

TEST_F(ReportTree, ATargetThatLeftTheBandNoLongerBindsTheChain) {
  report->CreateDefaultBands();
  auto* a = Add<TppMemo>(report->GetDetailBand(), "ppMemoA");
  auto* b = Add<TppMemo>(report->GetDetailBand(), "ppMemoB");
  b->SetShiftRelativeTo(a);
  // While both were in the detail band, B led to A and A could not have chosen B. Moving A to
  // another band breaks that link.
  a->SetBand(report->GetHeaderBand());
  EXPECT_TRUE(ppCanShiftRelativeTo(a, b));
  EXPECT_EQ(b->ShiftRelativeTo(), nullptr);
}

TEST_F(ReportTree, AShiftChainThatLoopsElsewhereEnds) {
  report->CreateDefaultBands();
  TppBand* detail = report->GetDetailBand();
  auto* a = Add<TppMemo>(detail, "ppMemoA");
  auto* b = Add<TLoopingStretchable>(detail, "ppLoopB");
  auto* c = Add<TLoopingStretchable>(detail, "ppLoopC");
  // B and C point at each other and A is outside the loop. A walk from B in search of A never
  // meets it and would not end unless the function notices the repetition.
  b->next = c;
  c->next = b;
  EXPECT_TRUE(ppCanShiftRelativeTo(a, b));
  // Here the component is part of the loop and is met at the first step from B, so the answer is a
  // refusal.
  EXPECT_FALSE(ppCanShiftRelativeTo(c, b));
}

TEST_F(ReportTree, ShiftRelativeCandidatesAreTheBandsStretchablesThatPassTheTest) {
  report->CreateDefaultBands();
  TppBand* detail = report->GetDetailBand();
  TppLabel* label = AddLabel(detail, "ppLabel1", "Employee");
  auto* a = Add<TppMemo>(detail, "ppMemoA");
  auto* b = Add<TppMemo>(detail, "ppMemoB");
  auto* c = Add<TppMemo>(detail, "ppMemoC");
  // Stretchable, but in another band, so it must appear in none of the lists.
  Add<TppMemo>(report->GetHeaderBand(), "ppMemoH");
  // Differs from the component name, so the list with descriptions can be told from the one with
  // names.
  a->SetUserName("Address");
  b->SetShiftRelativeTo(a);

  // The label is not stretchable itself and still gets all three memos. A loses itself and B,
  // which shifts relative to it, and keeps only C. C, which is in no chain, is offered both
  // others.
  struct Case {
    TppComponent* component;
    bool descriptions;
    Entries expected;
  } cases[] = {
      {label, false, {{"ppMemoA", a}, {"ppMemoB", b}, {"ppMemoC", c}}},
      {a, false, {{"ppMemoC", c}}},
      {c, true, {{"Address", a}, {b->UserName(), b}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.component->Name());
    TStringList list;
    ppListShiftRelativeCandidates(k.component, &list, k.descriptions);
    EXPECT_EQ(EntriesOf(list), k.expected);
  }

  TStringList none;
  ppListShiftRelativeCandidates(new TppMemo(&form), &none, false);  // in no band
  ppListShiftRelativeCandidates(report, &none, false);
  EXPECT_EQ(none.Count(), 0);
}

namespace {

// The first memo stores a plain decimal, a number without a point and a text with two points. The
// second stores no stops, to show that loading does not invent or share them.
const char* const kMemoLayout =
    "object Form1: TSampleForm\r\n"
    "  object ppReport1: TppReport\r\n"
    "    object ppDetailBand1: TppDetailBand\r\n"
    "      object ppMemo1: TppMemo\r\n"
    "        TabStopPositions.Strings = (\r\n"
    "          '1.5'\r\n"
    "          '25400'\r\n"
    "          '2.5.1')\r\n"
    "      end\r\n"
    "      object ppMemo2: TppMemo\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

std::vector<String> StoredTabStopsAfterLoading(TComponent* form) {
  ComponentFromText(kMemoLayout, form);
  auto* memo = dynamic_cast<TppCustomMemo*>(form->FindComponent("ppMemo1"));
  auto* plain = dynamic_cast<TppCustomMemo*>(form->FindComponent("ppMemo2"));
  // Returns a marker that no expectation equals, so a failed load ends in a readable mismatch and
  // not in a null dereference.
  if (!memo || !plain) return {"no memos"};
  EXPECT_EQ(plain->StoredTabStops()->Count(), 0);
  std::vector<String> stops;
  for (int i = 0; i < memo->StoredTabStops()->Count(); ++i) stops.push_back(memo->StoredTabStops()->Strings(i));
  return stops;
}

}  // namespace

TEST(ReportTreeLoading, MemoTabStopsTakeTheDecimalSeparatorOfTheFormatSettings) {
  PrepareStreaming();
  FormatSettingsScope scope;
  // Only the first point of a stop is replaced: "1.5" becomes "1,5" and "2.5.1" becomes "2,5.1",
  // while "25400" has none and stays as it is.
  FormatSettings().DecimalSeparator = ',';
  TSampleForm form(nullptr);
  form.SetName("Form1");
  EXPECT_EQ(StoredTabStopsAfterLoading(&form), (std::vector<String>{"1,5", "25400", "2,5.1"}));
}

TEST(ReportTreeLoading, MemoTabStopsDoNotFollowTheProcessLocale) {
  PrepareStreaming();
  // Changes the process locale but not the format settings, so the points must survive loading.
  DecimalCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale on this machine";
  TSampleForm form(nullptr);
  form.SetName("Form1");
  EXPECT_EQ(StoredTabStopsAfterLoading(&form), (std::vector<String>{"1.5", "25400", "2.5.1"}));
}
