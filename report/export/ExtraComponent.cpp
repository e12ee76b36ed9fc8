// The option component's defaults and published properties.
#include "report/export/ExtraComponent.h"

#include <cassert>

#include "platform/gui/DeviceCaps.h"

TExtraControlOptionObjects TExtraControlOptionObjects::MakePlain() {
  TExtraControlOptionObjects o;
  o.HTML = std::make_unique<THTMLControlOptions>();
  o.XHTML = std::make_unique<TXHTMLControlOptions>();
  o.RTF = std::make_unique<TRTFControlOptions>();
  o.Lotus = std::make_unique<TWK1ControlOptions>();
  o.Quattro = std::make_unique<TWQ1ControlOptions>();
  o.Excel = std::make_unique<TXLSControlOptions>();
  o.Graphic = std::make_unique<TGraphicControlOptions>();
  o.PDF = std::make_unique<TPDFControlOptions>();
  o.DotMatrix = std::make_unique<TPRNControlOptions>();
  return o;
}

TExtraComponent::TExtraComponent(TComponent* AOwner, TExtraControlOptionObjects Options)
    : TComponent(AOwner), options_(std::move(Options)) {
  assert(options_.HTML && options_.XHTML && options_.RTF && options_.Lotus && options_.Quattro &&
         options_.Excel && options_.Graphic && options_.PDF && options_.DotMatrix);
  SetDefaults();
}

TExtraComponent::~TExtraComponent() = default;

namespace {

void SetHTMLDefaults(TExtraControlOptions& control, THTMLOptionValues& values) {
  values.BackLink = "&lt&lt";
  values.ForwardLink = "&gt&gt";
  values.ShowLinks = true;
  values.UseTextFileName = false;
  values.ZoomableImages = false;
  control.SetVisible(true);
  values.PixelFormat = pf8bit;
  values.SingleFileOutput = false;
}

}  // namespace

void TExtraComponent::SetDefaults() {
  for (TExtraControlOptions* o : std::initializer_list<TExtraControlOptions*>{
           HTML(), XHTML(), RTF(), Lotus(), Quattro(), Excel(), Graphic(), PDF(), DotMatrix()})
    o->ItemsToExport = AllReportExportItems;

  SetHTMLDefaults(*HTML(), *HTML());
  SetHTMLDefaults(*XHTML(), *XHTML());

  RTF()->SetVisible(true);
  RTF()->RichTextAsImage = false;
  RTF()->UseTextBox = true;
  RTF()->PixelFormat = pf8bit;
  RTF()->PixelsPerInch = ScreenPixelsPerInch;

  Lotus()->SetVisible(true);
  Lotus()->ColSpacing = DefaultColSpacing;
  Quattro()->SetVisible(true);
  Quattro()->ColSpacing = DefaultColSpacing;

  Excel()->SetVisible(true);
  Excel()->ColSpacing = DefaultColSpacing;
  Excel()->RowSizing = false;
  Excel()->AutoConvertToNumber = true;

  TPDFControlOptions& pdf = *PDF();
  pdf.FastCompression = false;
  pdf.CompressImages = true;
  pdf.ScaleImages = true;
  pdf.SetVisible(true);
  pdf.RichTextAsImage = false;
  pdf.RichEditPixelFormat = pf1bit;
  pdf.PixelFormat = pf24bit;
  pdf.PixelsPerInch = ScreenPixelsPerInch;
  pdf.Permissions = AllPDFPermissions;
  pdf.ViewerPreferences = {};
  pdf.AutoEmbedFonts = true;
  pdf.ImageFormat = riBitmap;

  Graphic()->PixelFormat = pf8bit;
  Graphic()->UseTextFileName = false;
  Graphic()->SetVisible(true);
  Graphic()->PixelsPerInch = ScreenPixelsPerInch;
  Graphic()->GrayScale = false;

  TPRNControlOptions& prn = *DotMatrix();
  prn.SetVisible(true);
  prn.CharsPerInch = cs10CPI;
  prn.LinesPerInch = ls6LPI;
  prn.Port = "LPT1";
  prn.ContinousPaper = false;
  prn.PrinterType = ptEpson;
}

void TExtraComponent::Publish(TPublisher<TExtraComponent>& p) {
  using T = TExtraComponent;
  p.Property("About", &T::About, [](T&, const String&) {});
  p.Property("HTML", &T::HTML);
  p.Property("XHTML", &T::XHTML);
  p.Property("RTF", &T::RTF);
  p.Property("Lotus", &T::Lotus);
  p.Property("Quattro", &T::Quattro);
  p.Property("Excel", &T::Excel);
  p.Property("Graphic", &T::Graphic);
  p.Property("PDF", &T::PDF);
  p.Property("DotMatrix", &T::DotMatrix);
  p.Property("Version", &T::Version);
}
