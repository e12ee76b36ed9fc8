// Constructor defaults and copies of the format options.
#include "report/export/FormatOptions.h"

#include "platform/gui/DeviceCaps.h"
#include "report/export/ControlOptions.h"

namespace {

// Copies Visible, ItemsToExport and the format's value record when Source is a From (or a
// descendant); false otherwise.
template <class From, class Values>
bool CopyFrom(TExtraFormatOptions& target, Values& values, TObject* Source) {
  // The cast comes before any write, so a null or foreign Source returns false with the target
  // untouched; callers rely on that to try one source type after another.
  auto* source = dynamic_cast<From*>(Source);
  if (!source) return false;
  // Control options give Visible through a method, format options hold it as a field. Only the
  // branch that fits From is compiled, so neither class needs the other's form.
  if constexpr (std::is_base_of_v<TExtraControlOptions, From>) target.Visible = source->Visible();
  else target.Visible = source->Visible;
  target.ItemsToExport = source->ItemsToExport;
  // The cast picks out just the value record, so a field declared in the format class itself, such
  // as RowHeight or fontsToEmbed_, is not carried over here and its AssignFrom must copy it
  // separately.
  values = static_cast<const Values&>(*source);
  return true;
}

// The usual copy: from the format's control options or from its format options.
template <class Control, class Format, class Values>
bool CopyFromEither(TExtraFormatOptions& target, Values& values, TObject* Source) {
  // The second copy is tried only when the first one refuses the source.
  return CopyFrom<Control>(target, values, Source) || CopyFrom<Format>(target, values, Source);
}

}  // namespace

// TXHTMLFormatOptions has no constructor body of its own, so these are its defaults too.
THTMLFormatOptions::THTMLFormatOptions() {
  PixelFormat = pf8bit;
  BackLink = "&lt&lt";
  ForwardLink = "&gt&gt";
  ShowLinks = true;
}

void THTMLFormatOptions::AssignFrom(TObject* Source) {
  if (!CopyFrom<THTMLControlOptions>(*this, static_cast<THTMLOptionValues&>(*this), Source))
    AssignFromFormatOptions(Source);
}

bool THTMLFormatOptions::AssignFromFormatOptions(TObject* Source) {
  // Descendants pass the cast, so XHTML format options are accepted as a source for HTML ones.
  return CopyFrom<THTMLFormatOptions>(*this, static_cast<THTMLOptionValues&>(*this), Source);
}

void TXHTMLFormatOptions::AssignFrom(TObject* Source) {
  // The HTML part takes HTML format options only: XHTML control options are not HTML ones.
  AssignFromFormatOptions(Source);
  // XHTML format options have already been copied above, as a descendant of the HTML ones, and are
  // copied again here with the same values. For plain HTML format options this call finds no match
  // and the first copy stands.
  CopyFromEither<TXHTMLControlOptions, TXHTMLFormatOptions>(*this, static_cast<THTMLOptionValues&>(*this),
                                                            Source);
}

TRTFFormatOptions::TRTFFormatOptions() {
  RichTextAsImage = true;
  UseTextBox = true;
  PixelsPerInch = ScreenPixelsPerInch;
  PixelFormat = pf8bit;
}

void TRTFFormatOptions::AssignFrom(TObject* Source) {
  CopyFromEither<TRTFControlOptions, TRTFFormatOptions>(*this, static_cast<TRTFOptionValues&>(*this), Source);
}

TWK1FormatOptions::TWK1FormatOptions() { ColSpacing = DefaultColSpacing; }

void TWK1FormatOptions::AssignFrom(TObject* Source) {
  // WK1 and WQ1 keep the same value record, but the match is on the class, so WQ1 format options
  // change nothing here.
  CopyFromEither<TWK1ControlOptions, TWK1FormatOptions>(*this, static_cast<TWorksheetOptionValues&>(*this),
                                                        Source);
}

TWQ1FormatOptions::TWQ1FormatOptions() { ColSpacing = DefaultColSpacing; }

void TWQ1FormatOptions::AssignFrom(TObject* Source) {
  CopyFromEither<TWQ1ControlOptions, TWQ1FormatOptions>(*this, static_cast<TWorksheetOptionValues&>(*this),
                                                        Source);
}

TXLSFormatOptions::TXLSFormatOptions() {
  ColSpacing = DefaultColSpacing;
  AutoConvertToNumber = true;
}

void TXLSFormatOptions::AssignFrom(TObject* Source) {
  auto& values = static_cast<TXLSOptionValues&>(*this);
  if (CopyFrom<TXLSControlOptions>(*this, values, Source)) return;
  // RowHeight lies outside the value record, so it is copied by hand, and only between format
  // options. After a copy from control options the target keeps the height it had, 4498 unless
  // something set it.
  if (CopyFrom<TXLSFormatOptions>(*this, values, Source))
    RowHeight = dynamic_cast<TXLSFormatOptions*>(Source)->RowHeight;
}

TPDFFormatOptions::TPDFFormatOptions() {
  Creator = "TVarnoPrinter";
  Author = "TVarnoPrinter";
  CompressImages = true;
  ScaleImages = true;
  PixelFormat = pf24bit;
  RichTextAsImage = true;
  PixelsPerInch = ScreenPixelsPerInch;
  Permissions = AllPDFPermissions;
  AutoEmbedFonts = true;
  RichEditPixelFormat = pf1bit;
  ImageFormat = riBitmap;
}

void TPDFFormatOptions::AssignFrom(TObject* Source) {
  auto& values = static_cast<TPDFOptionValues&>(*this);
  // The font names are in a separately owned list, so their text is copied into this object's own
  // list and the two objects never share one. The second cast cannot give null, since CopyFrom has
  // just succeeded with the same type.
  if (CopyFrom<TPDFControlOptions>(*this, values, Source))
    fontsToEmbed_->SetText(dynamic_cast<TPDFControlOptions*>(Source)->FontsToEmbed()->Text());
  else if (CopyFrom<TPDFFormatOptions>(*this, values, Source))
    fontsToEmbed_->SetText(dynamic_cast<TPDFFormatOptions*>(Source)->FontsToEmbed()->Text());
}

TGraphicFormatOptions::TGraphicFormatOptions() {
  PixelFormat = pf8bit;
  PixelsPerInch = ScreenPixelsPerInch;
}

void TGraphicFormatOptions::AssignFrom(TObject* Source) {
  CopyFromEither<TGraphicControlOptions, TGraphicFormatOptions>(
      *this, static_cast<TGraphicOptionValues&>(*this), Source);
}

TPRNFormatOptions::TPRNFormatOptions() { Port = "LPT1"; }

void TPRNFormatOptions::AssignFrom(TObject* Source) {
  CopyFromEither<TPRNControlOptions, TPRNFormatOptions>(*this, static_cast<TPRNOptionValues&>(*this), Source);
}
