// Layouts of the report wizard: each is one row of the table below, read by the kind of band.
#include "report/designer/wizards/ReportLayout.h"

#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Group.h"

namespace {

using namespace ppBandDecoration;

// The Byte members hold ppBandDecoration values that ApplyLayout copies into a band layout's Kind.
// The table fills them by position, so a member added or moved here needs the same change in every
// row of kLayouts.
struct TLayoutRow {
  bool groupFieldsInHeader;
  bool indentGroups;
  Byte childTitle;
  bool childTitleLabels;  // the labels go into a child report's title, at 41
  Byte otherTitle;
  Byte header;
  bool headerLabels;
  Byte detail;
  bool detailLabels;
  // Applies to the footer, and in a child report to the summary too.
  Byte footerLike;
  Byte innerGroup;  // the innermost group header, which also carries the labels
  Byte outerGroup;  // group 0's header when there are several groups
};

// Indexed by TppReportLayoutType.
const TLayoutRow kLayouts[] = {
    /* Vertical   */ {false, false, None, false, None, None, false, LineAbove, true, LineBelow, None, None},
    /* Tabular    */ {false, false, LineBelow, true, None, LineBelow, true, None, false, LineBelow, None, None},
    /* Stepped    */ {true, true, SingleLines, true, LineAbove, SingleLines, true, None, false, LineBelow, None, None},
    /* Block      */ {false, false, SingleLines, true, LineAbove, SingleLines, true, Boxes, false, LineBelow, None, None},
    /* Outline1   */ {true, true, DoubleLines, false, DoubleLines, None, false, None, false, LineBelow, SingleLines, LineBelow},
    /* Outline2   */ {true, true, SingleLines, false, SingleLines, None, false, LineBelow, false, LineBelow, LineAbove, Rectangle},
    /* AlignLeft1 */ {true, false, DoubleLines, false, DoubleLines, None, false, None, false, LineBelow, SingleLines, LineBelow},
    /* AlignLeft2 */ {true, false, SingleLines, false, SingleLines, None, false, LineBelow, false, LineBelow, LineAbove, Rectangle},
};

}  // namespace

TppReportLayout::TppReportLayout(TComponent* AOwner) : TComponent(AOwner) {}

TppReportLayout::~TppReportLayout() = default;

void TppReportLayout::DefineBands(TppCustomReport* aReport) {
  report_ = aReport;
  if (!aReport) return;
  // bands_ and bandLayouts_ grow in step, so one index means the same band in both. The pair is
  // stored before the virtual call fills it in.
  for (int i = 0; i < aReport->BandCount(); ++i) {
    TppBand* band = aReport->GetBand(i);
    bands_.push_back(band);
    bandLayouts_.push_back(std::make_unique<ppWizardLayout::TppBandLayout>(nullptr));
    DefineBandLayout(bandLayouts_.back().get(), band);
  }
}

ppWizardLayout::TppBandLayout* TppReportLayout::GetBandLayout(TppBand* aBand) const {
  // Compares the band object itself, so a band made after DefineBands has no entry and gives null.
  for (std::size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i] == aBand) return bandLayouts_[i].get();
  return nullptr;
}

// Runs once per band. Kind belongs to that band, while the two flags, LabelBand and LabelTop are
// shared by the whole layout: the flags get the same row values each time, and LabelBand ends at
// the last band that claims it. A band matching no branch keeps Kind None.
void TppReportLayout::ApplyLayout(TppReportLayoutType aLayout, ppWizardLayout::TppBandLayout* aBandLayout, TppBand* aBand) {
  const TLayoutRow& row = kLayouts[aLayout];
  GroupFieldsInHeader = row.groupFieldsInHeader;
  IndentGroups = row.indentGroups;
  TppCustomReport* report = aBand->Report();
  const bool child = report && report->Is<TppChildReport>();
  if (aBand->Is<TppTitleBand>()) {
    aBandLayout->Kind = child ? row.childTitle : row.otherTitle;
    if (child && row.childTitleLabels) {
      LabelBand = aBand;
      // Leaves room above the labels for the report title, which shares this band.
      LabelTop = 41;
    }
  } else if (aBand->Is<TppHeaderBand>()) {
    aBandLayout->Kind = row.header;
    if (row.headerLabels) LabelBand = aBand;
  } else if (aBand->Is<TppDetailBand>()) {
    aBandLayout->Kind = row.detail;
    if (row.detailLabels) LabelBand = aBand;
  } else if (aBand->Is<TppFooterBand>() || (child && aBand->Is<TppSummaryBand>())) {
    aBandLayout->Kind = row.footerLike;
  } else if (aBand->Is<TppGroupHeaderBand>() && report) {
    const Integer groupNo = aBand->GetGroupNo();
    const Integer groups = report->GetGroupCount();
    // Tested before group 0, so a single group counts as the innermost. With three groups, group 2
    // takes innerGroup, group 0 takes outerGroup and group 1 stays undecorated.
    if (groupNo == groups - 1) {
      aBandLayout->Kind = row.innerGroup;
      if (row.innerGroup != None) LabelBand = aBand;
    } else if (groupNo == 0) {
      aBandLayout->Kind = row.outerGroup;
    }
  }
}

String ppReportLayoutName(TppReportLayoutType aLayout) {
  // In the order of the enumeration. CreateStyleAndLayout builds class names from these strings,
  // so they must match the layout classes' names.
  static const char* const names[] = {"Vertical", "Tabular",  "Stepped",    "Block",
                                      "Outline1", "Outline2", "AlignLeft1", "AlignLeft2"};
  return names[aLayout];
}
