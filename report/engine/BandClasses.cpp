/*
 * Gives each band kind what sets it apart outside the layout cycle: sort key, caption message,
 * starting height, published properties and setters. Streaming finds a class through the
 * registered kinds and fills it through its Publish method, whose setters store a value and then
 * call ResetReport, because pages generated with the old value no longer hold. The page style's
 * setters also refuse changes while a page is being generated. Group bands hang on a TppGroup
 * instead of the report, so SetGroup links both sides, takes over the group's report and only then
 * builds the caption, which needs both.
 */
#include "report/engine/BandClasses.h"

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Group.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

// Right-aligns the number in eight characters so that comparing ranks as text gives numeric order:
// 9 becomes seven spaces and "9", 10 becomes six spaces and "10", and the space sorts before the
// "1". Unpadded, "10" would come before "9".
String BandRank(Integer rank) { return Format("%8d", rank); }

template <class T>
void PublishPrintHeight(TPublisher<T>& p) {
  // Goes through the virtual setter, so a kind's own rule also holds for streamed values: the
  // footer and column footer ignore them, and the detail band may refuse phDynamic.
  p.Property("PrintHeight", &T::PrintHeight, [](T& band, TppPrintHeightType v) { band.SetPrintHeight(v); })
      .Default(phStatic);
}

template <class T>
void PublishPlacement(TPublisher<T>& p) {
  // Offset and position are views in report units of values the band holds in thousandths of a
  // millimetre, hence not stored under these names.
  p.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).Stored(false);
  PublishPrintHeight(p);
  p.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).Stored(false);
}

template <class T>
void PublishPageBand(TPublisher<T>& p) {
  p.Property("PrintOnFirstPage", &T::PrintOnFirstPage, &T::SetPrintOnFirstPage).Default(true);
  p.Property("PrintOnLastPage", &T::PrintOnLastPage, &T::SetPrintOnLastPage).Default(true);
}

}  // namespace

TClass ppBandClassOfKind(Integer aKind) {
  // The numbers must stay contiguous from 0 to 9, since RegisterBandClasses walks that range and
  // hands each result on without a null check. A new kind needs a case here and a higher limit
  // there.
  switch (aKind) {
    case 0: return TppHeaderBand::StaticClass();
    case 1: return TppTitleBand::StaticClass();
    case 2: return TppColumnHeaderBand::StaticClass();
    case 3: return TppGroupHeaderBand::StaticClass();
    case 4: return TppDetailBand::StaticClass();
    case 5: return TppGroupFooterBand::StaticClass();
    case 6: return TppColumnFooterBand::StaticClass();
    case 7: return TppSummaryBand::StaticClass();
    case 8: return TppFooterBand::StaticClass();
    case 9: return TppPageStyle::StaticClass();
    default: return nullptr;
  }
}

void RegisterBandClasses() {
  for (Integer kind = 0; kind <= 9; ++kind) RegisterClasses({ppBandClassOfKind(kind)});
}

// ---- TppCustomBand ----

Single TppCustomBand::GetBottomOffset() const { return ppFromMMThousandths(mmBottomOffset(), Units(), 1, nullptr); }
void TppCustomBand::SetBottomOffset(Single value) {
  // Converted with the units in force at the call, so units have to be set first. A later change
  // of units leaves the stored measure alone and only changes what the getter returns.
  SetmmBottomOffset(ppToMMThousandths(Units(), 1, nullptr, value));
  ResetReport();
}
Single TppCustomBand::GetPrintPosition() const { return ppFromMMThousandths(mmPrintPosition(), Units(), 1, nullptr); }
void TppCustomBand::SetPrintPosition(Single value) {
  SetmmPrintPosition(ppToMMThousandths(Units(), 1, nullptr, value));
  ResetReport();
}

// ---- TppBasicBand ----

String TppBasicBand::GetDescription() { return ppLoadStr(CaptionIndex()); }

void TppBasicBand::GetUserName(String& aName) const {
  aName = FixedUserName();
  // A kind that does not override FixedUserName returns an empty string there and gets the
  // inherited name.
  if (aName.empty()) TppCustomBand::GetUserName(aName);
}

// ---- page bands ----

void TppPageBand::SetPrintOnFirstPage(bool value) {
  // Without a report the value is dropped, not kept for later, so the band must be attached before
  // this is set. An unchanged value returns early and spares the generated pages.
  if (!Report() || printOnFirstPage_ == value) return;
  printOnFirstPage_ = value;
  ResetReport();
  PropertyChanged();
}

void TppPageBand::SetPrintOnLastPage(bool value) {
  if (!Report() || printOnLastPage_ == value) return;
  printOnLastPage_ = value;
  ResetReport();
  PropertyChanged();
}

TppHeaderBand::TppHeaderBand(TComponent* AOwner) : TppPageBand(AOwner) { SetCaptionIndex(193); }
String TppHeaderBand::GetRank() { return BandRank(2); }
void TppHeaderBand::Publish(TPublisher<TppHeaderBand>& p) {
  PublishPlacement(p);
  PublishPageBand(p);
}

TppFooterBand::TppFooterBand(TComponent* AOwner) : TppPageBand(AOwner) { SetCaptionIndex(190); }
String TppFooterBand::GetRank() { return BandRank(8); }
void TppFooterBand::Publish(TPublisher<TppFooterBand>& p) {
  PublishPrintHeight(p);
  PublishPageBand(p);
}

// ---- report bands ----

void TppReportBand::SetNewPage(bool value) {
  if (!Report() || newPage_ == value) return;
  newPage_ = value;
  ResetReport();
  PropertyChanged();
}

void TppReportBand::InitForGeneration() {
  TppBasicBand::InitForGeneration();
  // The flag travels in the page-state record from page to page, so a new run has to clear what
  // the previous one left.
  newPageDone_ = false;
}

TppTitleBand::TppTitleBand(TComponent* AOwner) : TppReportBand(AOwner) { SetCaptionIndex(195); }
String TppTitleBand::GetRank() { return BandRank(1); }
void TppTitleBand::Publish(TPublisher<TppTitleBand>& p) {
  PublishPlacement(p);
  p.Property("NewPage", &TppTitleBand::NewPage, &TppTitleBand::SetNewPage).Default(false);
}

TppSummaryBand::TppSummaryBand(TComponent* AOwner) : TppReportBand(AOwner) { SetCaptionIndex(194); }
String TppSummaryBand::GetRank() { return BandRank(9); }
void TppSummaryBand::Publish(TPublisher<TppSummaryBand>& p) {
  PublishPlacement(p);
  p.Property("NewPage", &TppSummaryBand::NewPage, &TppSummaryBand::SetNewPage).Default(false);
}

// ---- column bands ----

TppColumnHeaderBand::TppColumnHeaderBand(TComponent* AOwner) : TppBasicBand(AOwner) {
  SetCaptionIndex(188);
  // Replaces the base height of 13229, so a new column header takes no room. Height 0 is refused
  // once a band has components, but here it has none yet.
  SetmmHeight(0);
}
String TppColumnHeaderBand::GetRank() { return BandRank(3); }
void TppColumnHeaderBand::Publish(TPublisher<TppColumnHeaderBand>& p) { PublishPlacement(p); }

TppColumnFooterBand::TppColumnFooterBand(TComponent* AOwner) : TppBasicBand(AOwner) {
  SetCaptionIndex(187);
  SetmmHeight(0);
}
String TppColumnFooterBand::GetRank() { return BandRank(7); }
void TppColumnFooterBand::Publish(TPublisher<TppColumnFooterBand>& p) { PublishPrintHeight(p); }

// ---- detail band ----

TppDetailBand::TppDetailBand(TComponent* AOwner) : TppBasicBand(AOwner) {
  SetCaptionIndex(189);
  // The layout's record and how often the record has printed.
  SetCacheRecordSize(LayoutRecordSize + 4);
  // A count of 0 restores the default repeat mode, which is 2 for this class, while the base field
  // starts at 1.
  SetPrintCount(0);
}
String TppDetailBand::GetRank() { return BandRank(5); }

void TppDetailBand::SetBandsPerRecord(Integer value) {
  bandsPerRecord_ = value < 1 ? 1 : value;
  ResetReport();
}

void TppDetailBand::SetColumnTraversal(TppColumnTraversalType value) {
  columnTraversal_ = value;
  // Together with SetPrintHeight this keeps left to right and phDynamic from being combined.
  // Whichever of the two is set first, the band ends up static: here the height mode gives way,
  // there the new mode is refused.
  if (value == ctLeftToRight && PrintHeight() == phDynamic) TppBasicBand::SetPrintHeight(phStatic);
  ResetReport();
}

void TppDetailBand::SetPrintHeight(TppPrintHeightType value) {
  if (value == phDynamic && columnTraversal_ == ctLeftToRight) return;
  TppBasicBand::SetPrintHeight(value);
}

void TppDetailBand::Publish(TPublisher<TppDetailBand>& p) {
  p.Property("BandsPerRecord", &TppDetailBand::BandsPerRecord, &TppDetailBand::SetBandsPerRecord).Default(1);
  PublishPlacement(p);
  p.Property("ColumnTraversal", &TppDetailBand::ColumnTraversal, &TppDetailBand::SetColumnTraversal)
      .Default(ctTopToBottom);
  p.Property("PrintCount", &TppDetailBand::PrintCount, [](TppDetailBand& b, Integer v) { b.SetPrintCount(v); })
      .Default(0);
}

// ---- page style ----

TppPageStyle::TppPageStyle(TComponent* AOwner) : TppBasicBand(AOwner) { SetCaptionIndex(691); }
TppPageStyle::~TppPageStyle() = default;

// The key depends on the report's state, so an order sorted before page generation starts does not
// hold during it. Key 0 precedes the title's 1, and key 10 follows the summary's 9.
String TppPageStyle::GetRank() { return BandRank(Generating() ? 0 : 10); }

// Asks the main report, so a page style inside a subreport also counts as generating while the
// outer report builds a page.
bool TppPageStyle::Generating() const { return Report() && Report()->GetMainReport()->GeneratingPage(); }

void TppPageStyle::SetEndPage(Integer value) {
  if (Generating() || endPage_ == value) return;
  endPage_ = value;
  ResetReport();
  PropertyChanged();
}

TStrings* TppPageStyle::PageList() {
  // The band keeps ownership of the list. Editing it through the returned pointer bypasses
  // SetPageList, and with it the check for generation and the reset.
  if (!pageList_) pageList_ = std::make_unique<TStringList>();
  return pageList_.get();
}

void TppPageStyle::SetPageList(TStrings* value) {
  if (Generating()) return;
  PageList()->Assign(value);
  ResetReport();
}

void TppPageStyle::SetPageSetting(TppPageSettingType value) {
  if (Generating() || pageSetting_ == value) return;
  pageSetting_ = value;
  ResetReport();
  PropertyChanged();
}

void TppPageStyle::SetSinglePage(Integer value) {
  if (Generating() || singlePage_ == value) return;
  singlePage_ = value;
  ResetReport();
  PropertyChanged();
}

void TppPageStyle::SetStartPage(Integer value) {
  if (Generating() || startPage_ == value) return;
  startPage_ = value;
  ResetReport();
  PropertyChanged();
}

void TppPageStyle::SetValidPages(const String& value) {
  if (Generating() || validPages_ == value) return;
  // Built apart first: a text the page list refuses changes nothing.
  TStringList pages;
  ppTextToPageList(value, pages, false);
  validPages_ = value;
  PageList()->Assign(&pages);
  SetPageSetting(psPageList);
  // Still needed after SetPageSetting, which returns early when the setting already is psPageList
  // and would leave pages made from the old list in place.
  ResetReport();
}

bool TppPageStyle::IsPageVisible(Integer aPageNo, bool aPageCountKnown, Integer aPageCount) {
  switch (pageSetting_) {
    // Visible counts only for this setting; the others decide by page number alone.
    case psAll: return Visible();
    // Entries match as padded text: page 12 is looked up as six spaces and "12", so an entry of
    // plain "12" would not be found.
    case psPageList: return PageList()->IndexOf(Format("%8d", aPageNo)) >= 0;
    case psSinglePage: return aPageNo == singlePage_;
    case psFirstPage: return aPageNo == 1;
    // While the page count is unknown no page passes as the last one, so the caller has to ask
    // again once it is known.
    case psLastPage: return aPageCountKnown && aPageNo == aPageCount;
    // With StartPage 3, EndPage 5 shows pages 3, 4 and 5, and EndPage 0 shows every page from 3
    // on. An EndPage of 2 shows none.
    case psPageRange: return aPageNo >= startPage_ && (endPage_ == 0 || aPageNo <= endPage_);
  }
  return false;
}

void TppPageStyle::Publish(TPublisher<TppPageStyle>& p) {
  p.Property("EndPage", &TppPageStyle::EndPage, &TppPageStyle::SetEndPage).Default(0);
  p.Property("PageList", &TppPageStyle::PageList, &TppPageStyle::SetPageList);
  p.Property("PageSetting", &TppPageStyle::PageSetting, &TppPageStyle::SetPageSetting).Default(psAll);
  p.Property("SinglePage", &TppPageStyle::SinglePage, &TppPageStyle::SetSinglePage).Default(0);
  p.Property("StartPage", &TppPageStyle::StartPage, &TppPageStyle::SetStartPage).Default(0);
  p.Property("ValidPages", &TppPageStyle::ValidPages, &TppPageStyle::SetValidPages);
}

// ---- group bands ----

TppGroupBand::TppGroupBand(TComponent* AOwner) : TppCustomBand(AOwner) {
  SetmmHeight(0);
  // During this constructor the virtual ExtraStateSize resolves to the version here, giving one
  // extra byte. A derived class with a larger record must call UpdateStateSize again in its own
  // constructor.
  UpdateStateSize();
}

void TppGroupBand::BeforeDestruction() {
  if (group_) {
    TppGroup* group = group_;
    // Cleared before the group is told, so the band no longer refers to the group while the group
    // lets go of it.
    group_ = nullptr;
    group->BandDestroyed(this);
  }
  TppCustomBand::BeforeDestruction();
}

void TppGroupBand::SetGroup(TppGroup* aGroup) {
  if (group_ == aGroup) return;
  if (group_) {
    TppGroup* old = group_;
    group_ = nullptr;
    // The old group is cleared only if it still names this band; otherwise another band has taken
    // the place and must stay.
    if (IsHeader()) { if (old->HeaderBand() == this) old->SetHeaderBand(nullptr); }
    else if (old->FooterBand() == this) old->SetFooterBand(nullptr);
  }
  // Set before the group is informed, so a call back into SetGroup with the same group ends at the
  // first test instead of recursing.
  group_ = aGroup;
  if (!group_) return;
  SetCaptionIndex(KindCaption());
  if (IsHeader()) group_->SetHeaderBand(this);
  else group_->SetFooterBand(this);
  // Comes before UpdateCaption because GetDescription returns an empty string without a report. A
  // group that has no report yet leaves the band's own report unchanged.
  if (group_->Report() && Report() != group_->Report()) SetReport(group_->Report());
  UpdateCaption();
}

Integer TppGroupBand::GetGroupNo() const { return group_ ? group_->GroupNo() : -1; }

String TppGroupBand::GetDescription() {
  if (!group_ || !Report()) return String();
  String breakText = group_->BreakName();
  // A group without a break name still gets a readable caption: message 300 for a custom field
  // break, 301 for the other break types.
  if (breakText.empty()) breakText = ppLoadStr(group_->BreakType() == btCustomField ? 300 : 301);
  return ppLoadStr(KindCaption()) + "[" + IntToStr(GetGroupNo()) + "]: " + breakText;
}

void TppGroupBand::UpdateCaption() {
  if (group_) SetCaption(GetDescription());
}

void TppGroupBand::InitForGeneration() {
  TppCustomBand::InitForGeneration();
  generation_ = false;
  saveGeneration_ = false;
}

TComponent* TppGroupBand::GetParentComponent() const { return group_; }

void TppGroupBand::SetParentComponent(TComponent* Value) {
  if (auto* group = dynamic_cast<TppGroup*>(Value)) SetGroup(group);
}

TppGroupHeaderBand::TppGroupHeaderBand(TComponent* AOwner) : TppGroupBand(AOwner) {
  SetCaptionIndex(192);
  // Repeated here because the base constructor counted only its own single byte; from this point
  // ExtraStateSize gives 3, the room this class's record needs.
  UpdateStateSize();
}

// The second key orders headers within rank 4 by group number, so group 0 comes before group 1 and
// outer groups open first.
String TppGroupHeaderBand::GetRank() { return BandRank(4) + BandRank(GetGroupNo()); }

Integer TppGroupHeaderBand::GetKindFlags() {
  Integer flags = 64;
  if (!group_) return flags;
  if (group_->ReprintOnSubsequentPage()) flags |= 4;
  // Adds the bit the column header uses, which makes sense only with two or more columns. A header
  // reprinted on both pages and columns gives 64 + 4 + 16 = 84.
  if (group_->ReprintOnSubsequentColumn() && Report() && Report()->Columns() >= 2) flags |= 16;
  return flags;
}

void TppGroupHeaderBand::Publish(TPublisher<TppGroupHeaderBand>& p) { PublishPlacement(p); }

TppGroupFooterBand::TppGroupFooterBand(TComponent* AOwner) : TppGroupBand(AOwner) { SetCaptionIndex(191); }

// Subtracting reverses the order so that footers close from the inside out: group 1 gives 99999997
// and sorts before group 0 with 99999998. A band without a group has number -1 and gives 99999999,
// which still fits the eight characters.
String TppGroupFooterBand::GetRank() { return BandRank(6) + BandRank(99999998 - GetGroupNo()); }

void TppGroupFooterBand::Publish(TPublisher<TppGroupFooterBand>& p) { PublishPlacement(p); }
