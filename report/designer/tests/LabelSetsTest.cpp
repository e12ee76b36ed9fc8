// Label stock rows parsed with "." decimals whatever the user's settings, bad rows refused
// with the set, row and reason, the registry's product and stock lists, and a stock applied
// to a real report. Expected records are worked out by hand from the row texts.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/components/Component.h"
#include "platform/runtime/FormatSettings.h"
#include "report/designer/wizards/LabelSets.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"

namespace {

// A set over rows a test gives.
class TTestLabels : public TppLaserJetLabels {
  KOVAR_CLASS(TTestLabels, TppLaserJetLabels)
  String GetLabelText(int index) const override { return Rows.at(static_cast<std::size_t>(index)); }
  // This name appears in the refusal messages and in the registry's product list, and tests below
  // expect it in both.
  String GetProductName() const override { return "Test stock"; }
  int GetLabelCount() const override { return static_cast<int>(Rows.size()); }
  std::vector<String> Rows;
};

// What one row should parse to. The arrays hold width then height for label and paper, and top,
// bottom, left, right for the margins. The positions must have exactly as many entries as count
// says.
struct ParsedCase {
  TppLabelSetClass set;
  int index;
  String description;
  Single label[2], paper[2], margins[4];
  int orientation;
  Single gap;
  int count;
  std::vector<Single> positions;
};

// Row 1 reads "Address,5160,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,3,0.19,2.94,5.69". Counting fields
// from 0, type and stock number are 0 and 1, label size 2 and 3, paper size 4 and 5, margins 6 to
// 9, then orientation, gap, units and, in field 13, the column count with its positions after it.
// The description puts the stock number first: "5160 - Address".
std::vector<ParsedCase> GivenRows() {
  const TppLabelSetClass laser = ppLabelSetClass<TppAveryStdLaserJetLabels>();
  const TppLabelSetClass dot = ppLabelSetClass<TppAveryStdDotMatrixLabels>();
  return {
      {laser, 1, "5160 - Address", {2.63f, 1}, {8.5f, 11}, {0.5f, 0.25f, 0.19f, 0}, 0, 0, 3, {0.19f, 2.94f, 5.69f}},
      {laser, 2, "5165 - Full Sheet", {8.5f, 11}, {8.5f, 11}, {0, 0, 0, 0}, 0, 0, 1, {0}},
      {laser, 0, "2160 - Mini - Address", {2.63f, 1}, {4.5f, 5}, {0.5f, 0, 0.81f, 0}, 0, 0, 0, {}},
      {laser, 3, "5315 - Note Card", {5, 3.75f}, {11, 8.5f}, {0.25f, 0, 0.25f, 0}, 1, 0.5f, 2, {0.25f, 5.75f}},
      // Paper wider than high: landscape although the row says 0.
      {dot, 0, "4010 - Address", {3.5f, 0.94f}, {4.25f, 1}, {0, 0, 0.38f, 0}, 1, 0.06f, 0, {}},
  };
}

void ExpectParsed(const ParsedCase& c) {
  SCOPED_TRACE(c.description);
  TppLabelDefinition d;
  c.set->GetLabelDefinition(c.index, d);
  EXPECT_EQ(c.set->GetLabelDescription(c.index), c.description);
  EXPECT_EQ(d.SetName, c.set->GetProductName());
  EXPECT_EQ(d.DotMatrix, c.set->IsDotMatrix());
  // The sizes are compared exactly, so the text "2.63" must give the very Single that 2.63f is.
  EXPECT_EQ(d.LabelWidth, c.label[0]);
  EXPECT_EQ(d.LabelHeight, c.label[1]);
  EXPECT_EQ(d.PaperWidth, c.paper[0]);
  EXPECT_EQ(d.PaperHeight, c.paper[1]);
  EXPECT_EQ(d.TopMargin, c.margins[0]);
  EXPECT_EQ(d.BottomMargin, c.margins[1]);
  EXPECT_EQ(d.LeftMargin, c.margins[2]);
  EXPECT_EQ(d.RightMargin, c.margins[3]);
  EXPECT_EQ(d.Orientation, c.orientation);
  EXPECT_EQ(d.Gap, c.gap);
  EXPECT_EQ(d.Units, 1);
  // ASSERT, because the loop below would read past the expected positions if it ran with a wrong
  // count.
  ASSERT_EQ(d.ColumnCount, c.count);
  for (int k = 0; k < c.count; ++k) EXPECT_EQ(d.ColumnPositions[k], c.positions[k]) << k;
}

TEST(LabelSetsTest, GivenRowsParseToTheirRecords) {
  for (const ParsedCase& c : GivenRows()) ExpectParsed(c);

  TTestLabels spaced;
  // The blank after 5160 belongs to the field and is kept, which is why the description has two
  // blanks before its dash.
  spaced.Rows = {"Address,5160 ,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,3,0.19,2.94,5.69"};
  TppLabelDefinition d;
  spaced.GetLabelDefinition(0, d);
  EXPECT_EQ(d.StockName, "5160 ");
  EXPECT_EQ(spaced.GetLabelDescription(0), "5160  - Address");
  EXPECT_EQ(d.LabelWidth, 2.63f);
}

TEST(LabelSetsTest, UserCommaSeparatorIsNeitherReadNorChanged) {
  FormatSettingsScope restore;
  // With these separators a parser that followed the user's settings could not read "2.63" as
  // 2.63.
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  std::atomic<bool> done{false};
  std::atomic<bool> changed{false};
  // The settings are shared between threads, so this one would see a parser that switches the
  // separator to "." for a moment and puts it back. Checking only afterwards would miss that.
  std::thread watcher([&] {
    while (!done)
      if (FormatSettings().DecimalSeparator != ',') changed = true;
  });
  // Twenty rounds of five rows give the watcher a hundred parses during which to catch a change.
  for (int round = 0; round < 20; ++round)
    for (const ParsedCase& c : GivenRows()) ExpectParsed(c);
  // This must come before the join, since the watcher loops until it is set.
  done = true;
  watcher.join();
  EXPECT_FALSE(changed);
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
}

// The head holds fields 0 to 12 and ends in a comma, so whatever a case appends starts at field
// 13, the column count.
TEST(LabelSetsTest, BadRowsAreRefusedAndLeaveTheRecord) {
  const String head = "Address,X,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,";
  // An empty reason marks a row that must be accepted.
  struct Bad {
    String row, reason;
  } cases[] = {
      {head + "12,0,1,2,3,4,5,6,7,8,9,10,11", "column count 12 outside 0 to 11"},
      {head + "3,0.19,2.94", "3 columns but 2 positions"},
      {"Address,X,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1", "the row has 13 fields, at least 14 needed"},
      {"Address,X,abc,1,8.5,11,0.5,0.25,0.19,0,0,0,1,0", "label width (field 2) \"abc\" is not a number"},
      {head + "-1", "column count -1 outside 0 to 11"},
      {"Address,X,2.63,1,8.5,11,0.5,0.25,0.19,0,2,0,1,0", "orientation 2 is neither 0 nor 1"},
      {"Address,X,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,1,2,5", ""},  // extra field: accepted
  };
  TTestLabels set;
  for (const Bad& c : cases) set.Rows.push_back(c.row);
  for (int i = 0; i < static_cast<int>(set.Rows.size()); ++i) {
    SCOPED_TRACE(set.Rows[i]);
    TppLabelDefinition d;
    // Marks that no row here would give, so any write to the record by a refused row shows up.
    d.StockName = "kept";
    d.ColumnCount = 7;
    if (cases[i].reason.empty()) {
      EXPECT_NO_THROW(set.GetLabelDefinition(i, d));
      continue;
    }
    try {
      set.GetLabelDefinition(i, d);
      ADD_FAILURE() << "accepted";
    } catch (const EDesignError& e) {
      // The row number in the message counts from 0, as the index passed in does.
      EXPECT_EQ(e.Message(), "Label set \"Test stock\", row " + std::to_string(i) + ": " + cases[i].reason);
    }
    // A refused row must leave the record whole. "3 columns but 2 positions" can be found only
    // near the row's end, so nothing may be stored before the entire row has been checked.
    EXPECT_EQ(d.StockName, "kept");
    EXPECT_EQ(d.ColumnCount, 7);
  }
}

TEST(LabelSetsTest, EveryShippedRowParsesAndFitsItsPaper) {
  const TppLabelSetClass sets[] = {
      ppLabelSetClass<TppAveryStdLaserJetLabels>(), ppLabelSetClass<TppAveryStdDotMatrixLabels>(),
      ppLabelSetClass<TppAveryA4A5LaserJetLabels>(), ppLabelSetClass<TppAveryUKDotMatrixLabels>(),
      ppLabelSetClass<TppAveryFranceDotMatrixLabels>()};
  for (TppLabelSetClass set : sets)
    for (int i = 0; i < set->GetLabelCount(); ++i) {
      SCOPED_TRACE(set->GetProductName() + ": " + set->GetLabelText(i));
      TppLabelDefinition d;
      // ASSERT stops at the first bad row, and the trace above names its product and text.
      ASSERT_NO_THROW(set->GetLabelDefinition(i, d));
      EXPECT_GT(d.LabelWidth, 0);
      EXPECT_GT(d.LabelHeight, 0);
      EXPECT_GT(d.PaperWidth, 0);
      EXPECT_GT(d.PaperHeight, 0);
      EXPECT_EQ(d.Units, 1);
      // The last column must end on the paper: for 5160, 5.69 + 2.63 = 8.32 on a width of 8.5. The
      // 0.01 allows for Single rounding where a label fills the paper, as 5165 does. Rows with a
      // column count of 0 are not checked here.
      for (int k = 0; k < d.ColumnCount; ++k) EXPECT_LE(d.ColumnPositions[k] + d.LabelWidth, d.PaperWidth + 0.01f);
    }
  // The other tests pick rows by index, so these texts also pin the order of the rows.
  EXPECT_EQ(sets[0]->GetLabelText(1), "Address,5160,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,3,0.19,2.94,5.69");
  EXPECT_EQ(sets[0]->GetLabelText(2), "Full Sheet,5165,8.5,11,8.5,11,0,0,0,0,0,0,1,1,0");
  EXPECT_EQ(sets[0]->GetLabelText(0), "Address,2160 - Mini,2.63,1,4.5,5,0.5,0,0.81,0,0,0,1,0");
  EXPECT_EQ(sets[0]->GetLabelText(3), "Note Card,5315,5,3.75,11,8.5,0.25,0,0.25,0,1,0.5,1,2,0.25,5.75");
  EXPECT_EQ(sets[1]->GetLabelText(0), "Address,4010,3.5,0.94,4.25,1,0,0,0.38,0,0,0.06,1,0");
}

TEST(LabelSetsTest, RegistryListsProductsByPrinterKind) {
  TStringList list;
  // The flag asks for dot matrix products when true and for laser ones when false.
  ppGetLabelProducts(false, &list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "Avery A4 and A5 sizes");
  EXPECT_EQ(list[1], "Avery Standard");
  // "Avery Standard" is listed for both printer kinds, so the name alone does not tell the set.
  // The object beside it does.
  EXPECT_EQ(list.Objects(1), ppLabelSetClass<TppAveryStdLaserJetLabels>());
  // The list still holds the two laser products. A count of 3 and not 5 shows that the call
  // empties it first.
  ppGetLabelProducts(true, &list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "Avery International (UK)");
  EXPECT_EQ(list[1], "Avery International (France)");
  EXPECT_EQ(list[2], "Avery Standard");

  // The product name is matched without regard to case.
  ppGetLabels("avery standard", true, &list);
  ASSERT_EQ(list.Count(), ppAveryStdDotMatrixRows().Count);
  EXPECT_EQ(list[0], "4010 - Address");
  EXPECT_EQ(list.Objects(0), ppLabelSetClass<TppAveryStdDotMatrixLabels>());
  ppGetLabels("Avery Standard", false, &list);
  EXPECT_EQ(list[1], "5160 - Address");
  list.Add("stale");
  // This product has no dot matrix set, so nothing is found, and the entries from the call before
  // must go too.
  ppGetLabels("Avery A4 and A5 sizes", true, &list);
  EXPECT_EQ(list.Count(), 0);

  const TppLabelSetClass extra = ppLabelSetClass<TTestLabels>();
  ppRegisterLabelSet(extra);
  // Registering twice lists the set once, and a single unregister below takes it out again. The
  // registry outlives this test, so the set must not stay in it.
  ppRegisterLabelSet(extra);
  ppGetLabelProducts(false, &list);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], "Test stock");
  ppUnregisterLabelSet(extra);
  ppGetLabelProducts(false, &list);
  EXPECT_EQ(list.Count(), 2);
}

struct AppliedCase {
  int index;
  TPrinterOrientation orientation;
  Integer columns;
  std::vector<String> positions;
  Single detailHeight;
};

TEST(LabelSetsTest, ApplyTurnsTheReportIntoLabels) {
  const TppLabelSetClass set = ppLabelSetClass<TppAveryStdLaserJetLabels>();
  // The positions are Singles written out with up to 15 digits: 0.19f becomes 0.189999997615814,
  // while 0.25 and 5.75 are exact in binary and stay short. Stock 5165 has one column at 0, for
  // which the report gets no positions.
  const AppliedCase cases[] = {
      {1, poPortrait, 3, {"0.189999997615814", "2.94000005722046", "5.69000005722046"}, 1},
      {2, poPortrait, 1, {}, 11},
      {3, poLandscape, 2, {"0.25", "5.75"}, 3.75f},
  };
  for (const AppliedCase& c : cases) {
    SCOPED_TRACE(set->GetLabelText(c.index));
    TComponent owner{nullptr};
    auto* report = new TppReport(&owner);
    // Starting in millimeters makes the later check for inches prove that the units were switched.
    report->SetUnits(utMillimeters);
    for (Integer kind : {ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer,
                         ppBandKindNo::Summary})
      report->CreateBand(kind);
    TppLabelDefinition d;
    set->GetLabelDefinition(c.index, d);
    TppLabelSet::ApplyToReport(d, report);

    EXPECT_EQ(report->Units(), utInches);
    TppPrinterSetup* setup = report->PrinterSetup();
    EXPECT_EQ(setup->Orientation(), c.orientation);
    EXPECT_NEAR(setup->GetPaperWidth(), d.PaperWidth, 0.001);
    EXPECT_NEAR(setup->GetPaperHeight(), d.PaperHeight, 0.001);
    EXPECT_NEAR(setup->GetMarginLeft(), d.LeftMargin, 0.001);
    // The detail band takes the label's height without the gap: 5315 has a gap of 0.5 and still
    // gives 3.75.
    EXPECT_NEAR(report->GetDetailBand()->GetHeight(), c.detailHeight, 0.001);
    EXPECT_EQ(report->Columns(), c.columns);
    TStrings* positions = report->ColumnPositions();
    ASSERT_EQ(positions->Count(), static_cast<int>(c.positions.size()));
    for (int k = 0; k < positions->Count(); ++k) EXPECT_EQ((*positions)[k], c.positions[k]);
    if (c.columns > 1) {
      EXPECT_NEAR(report->GetColumnWidth(), d.LabelWidth, 0.001);
    }
    // Header and footer are removed, while title and summary stay. All four were created above, so
    // neither result comes from a band that was never there.
    EXPECT_EQ(report->GetHeaderBand(), nullptr);
    EXPECT_EQ(report->GetFooterBand(), nullptr);
    EXPECT_NE(report->GetTitleBand(), nullptr);
    EXPECT_NE(report->GetSummaryBand(), nullptr);
  }
}

}  // namespace
