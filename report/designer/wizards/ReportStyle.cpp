// Styles of the report wizard: every style is one row of base values and four kinds of band
// that change some of them; the table below is the whole of what the six styles differ in.
#include "report/designer/wizards/ReportStyle.h"

#include <optional>

#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"

namespace {

const char* const kArial = "ARIAL";
const char* const kHaettenschweiler = "HAETTENSCHWEILER";

// What one kind of band changes; unset values keep the base.
struct TStyleChange {
  // Has three states: unset keeps the base face, a name replaces it, and a set nullptr switches to
  // the serif face, as the detail change of Soft Gray does.
  std::optional<const char*> face = std::nullopt;
  std::optional<Integer> size = std::nullopt;
  std::optional<TFontStyles> style = std::nullopt;
  std::optional<TColor> color = std::nullopt;
  std::optional<TColor> lineColor = std::nullopt;
  std::optional<Integer> lineWidth = std::nullopt;
  std::optional<TColor> background = std::nullopt;
};

struct TStyleRow {
  const char* face;
  Integer size;
  TFontStyles style;
  TColor color;
  TColor lineColor;
  Integer lineWidth;
  TStyleChange headerLike, title, footerLike, detail;
};

// These sets stay above kStyles because objects in one file are initialised in the order they are
// defined, and the table copies them.
const TFontStyles kBold{fsBold};
const TFontStyles kBoldItalic{fsBold, fsItalic};
const TFontStyles kRegular{};

// Indexed by TppReportStyleType; the serif face stands as nullptr.
const TStyleRow kStyles[] = {
    // Bold
    {nullptr, 10, kBold, clBlack, clBlack, 1,
     {.face = kArial, .lineColor = clMaroon, .lineWidth = 2},
     {.size = 20, .color = clMaroon},
     {.lineWidth = 3},
     {.size = 9}},
    // Casual
    {kArial, 10, kRegular, clBlack, clTeal, 2,
     {.style = kBold},
     {.size = 24, .style = kBold, .color = clTeal},
     {.size = 9, .lineWidth = 5},
     {}},
    // Compact
    {kHaettenschweiler, 10, kRegular, clBlack, clBlack, 2,
     {.size = 14, .style = kRegular},
     {.size = 28, .style = kRegular},
     {.face = kArial, .size = 8, .lineColor = clGray, .lineWidth = 1},
     {.face = kArial, .size = 8}},
    // Corporate
    {nullptr, 9, kRegular, clNavy, clNavy, 2,
     {.size = 11, .style = kBoldItalic},
     {.size = 20, .style = kBoldItalic},
     {.size = 9, .lineColor = clGray, .lineWidth = 2},
     {.face = kArial, .size = 8, .color = clBlack}},
    // Formal
    {nullptr, 8, kRegular, clBlack, clBlack, 2,
     {.size = 10, .style = kBold},
     {.size = 24},
     {.lineColor = clGray, .lineWidth = 1},
     {}},
    // Soft Gray
    {kArial, 9, kRegular, clBlack, clGray, 3,
     {.style = kBold},
     {.size = 24, .style = kBold, .color = clWhite, .background = clSilver},
     {.style = kBold, .lineWidth = 3, .background = clSilver},
     {.face = nullptr, .size = 11}},
};

// Turns the table's nullptr into the real serif face name, for the base face and for a changed
// one.
String FaceOf(const char* aFace) { return aFace ? String(aFace) : String(ppSerifFontName); }

void ApplyChange(const TStyleChange& aChange, TppBandStyle* aBandStyle) {
  TFont* font = aBandStyle->Font();
  // The outer test asks whether the face changes at all; the pointer inside may still be null,
  // which FaceOf resolves.
  if (aChange.face) font->SetName(FaceOf(*aChange.face));
  if (aChange.size) font->SetSize(*aChange.size);
  if (aChange.style) font->SetStyle(*aChange.style);
  if (aChange.color) font->SetColor(*aChange.color);
  if (aChange.lineColor) aBandStyle->LineColor = *aChange.lineColor;
  if (aChange.lineWidth) aBandStyle->LineWidth = *aChange.lineWidth;
  if (aChange.background) aBandStyle->BackgroundColor = *aChange.background;
}

// The change for the kind of band: header-like (the header, or a child report's title), title,
// footer-like (the footer, or a child report's summary), detail; null for every other band.
const TStyleChange* ChangeFor(const TStyleRow& aRow, TppBand* aBand) {
  // A band without a report counts as belonging to a main report.
  const bool child = aBand->Report() && aBand->Report()->Is<TppChildReport>();
  // Must come before the plain title test, or a child report's title would get the large title
  // font instead of the header's.
  if (aBand->Is<TppHeaderBand>() || (child && aBand->Is<TppTitleBand>())) return &aRow.headerLike;
  if (aBand->Is<TppTitleBand>()) return &aRow.title;
  if (aBand->Is<TppFooterBand>() || (child && aBand->Is<TppSummaryBand>())) return &aRow.footerLike;
  if (aBand->Is<TppDetailBand>()) return &aRow.detail;
  // Group headers and group footers end here, as does a main report's summary, so they show the
  // base values alone.
  return nullptr;
}

}  // namespace

TppBandStyle::TppBandStyle(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {}

TppReportStyle::TppReportStyle(TComponent* AOwner) : TComponent(AOwner) {}

TppReportStyle::~TppReportStyle() = default;

void TppReportStyle::DefineBands(TppCustomReport* aReport) {
  report_ = aReport;
  if (!aReport) return;
  for (int i = 0; i < aReport->BandCount(); ++i) {
    TppBand* band = aReport->GetBand(i);
    // One style serves all bands of a class: with three group headers the first defines the style
    // and the other two are skipped. A change that depended on the single band would be lost for
    // the later ones.
    if (GetBandStyle(band)) continue;
    bandClasses_.push_back(band->ClassType());
    // Grows in step with bandClasses_, so GetBandStyle can use one index for both.
    bandStyles_.push_back(std::make_unique<TppBandStyle>(nullptr));
    DefineBandStyle(bandStyles_.back().get(), band);
  }
}

TppBandStyle* TppReportStyle::GetBandStyle(TppBand* aBand) const {
  if (!aBand) return nullptr;
  // Looks for the exact class, not an ancestor, so a band of a derived class has its own entry or
  // none.
  for (std::size_t i = 0; i < bandClasses_.size(); ++i)
    if (bandClasses_[i] == aBand->ClassType()) return bandStyles_[i].get();
  return nullptr;
}

// Writes each base value first and the change second, so no value depends on what the band style
// held before. The background starts white, which stands for none, and only a change can set
// another.
void TppReportStyle::ApplyStyle(TppReportStyleType aStyle, TppBandStyle* aBandStyle, TppBand* aBand) {
  const TStyleRow& row = kStyles[aStyle];
  TFont* font = aBandStyle->Font();
  font->SetName(FaceOf(row.face));
  font->SetSize(row.size);
  font->SetStyle(row.style);
  font->SetColor(row.color);
  aBandStyle->LineColor = row.lineColor;
  aBandStyle->LineWidth = row.lineWidth;
  aBandStyle->BackgroundColor = clWhite;
  if (const TStyleChange* change = ChangeFor(row, aBand)) ApplyChange(*change, aBandStyle);
}

String ppReportStyleName(TppReportStyleType aStyle) {
  // In the order of the enumeration; the strings are also the middle part of the style classes'
  // names, so "SoftGray" has no blank.
  static const char* const names[] = {"Bold", "Casual", "Compact", "Corporate", "Formal", "SoftGray"};
  return names[aStyle];
}
