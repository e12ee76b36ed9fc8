// The report wizard's styles: one band style (font, line colour and width, background) per band
// class of a report, decided by each style class from the kind of band. A style object is made
// by name for one generation ("Tpp" + style name + "Style") and freed after it.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/GraphicsObjects.h"
#include "report/designer/pictures/SerifFont.h"

class TppBand;
class TppCustomReport;

enum TppReportStyleType : Byte { rsBold, rsCasual, rsCompact, rsCorporate, rsFormal, rsSoftGray };

class TppBandStyle : public TComponent {
  KOVAR_CLASS(TppBandStyle, TComponent)
  using OwnerType = TComponent;

  explicit TppBandStyle(TComponent* AOwner);

  // White means no background.
  TColor BackgroundColor = clWhite;
  TFont* Font() const { return font_.get(); }
  TColor LineColor = clBlack;
  Integer LineWidth = 1;

 private:
  std::unique_ptr<TFont> font_;
};

class TppReportStyle : public TComponent {
  KOVAR_CLASS(TppReportStyle, TComponent)
  using OwnerType = TComponent;

  explicit TppReportStyle(TComponent* AOwner);
  ~TppReportStyle() override;

  // Walks the report's bands and makes a band style for every band class met first, defined
  // from that first band. Called once, after construction, so that the class's own
  // DefineBandStyle runs.
  void DefineBands(TppCustomReport* aReport);
  virtual void DefineBandStyle(TppBandStyle* aBandStyle, TppBand* aBand) { (void)aBandStyle, (void)aBand; }
  // The style of the band's class; null when none.
  TppBandStyle* GetBandStyle(TppBand* aBand) const;
  TppCustomReport* Report() const { return report_; }

 protected:
  // The table row of a style: its base values and what each kind of band changes.
  void ApplyStyle(TppReportStyleType aStyle, TppBandStyle* aBandStyle, TppBand* aBand);

 private:
  std::vector<TClass> bandClasses_;
  std::vector<std::unique_ptr<TppBandStyle>> bandStyles_;
  TppCustomReport* report_ = nullptr;
};

#define PP_REPORT_STYLE(Name, Type)                                          \
  class Name : public TppReportStyle {                                       \
    KOVAR_CLASS(Name, TppReportStyle)                                        \
    using OwnerType = TComponent;                                            \
    explicit Name(TComponent* AOwner) : TppReportStyle(AOwner) {}            \
    void DefineBandStyle(TppBandStyle* aBandStyle, TppBand* aBand) override { \
      ApplyStyle(Type, aBandStyle, aBand);                                   \
    }                                                                        \
  };

PP_REPORT_STYLE(TppBoldStyle, rsBold)
PP_REPORT_STYLE(TppCasualStyle, rsCasual)
PP_REPORT_STYLE(TppCompactStyle, rsCompact)
PP_REPORT_STYLE(TppCorporateStyle, rsCorporate)
PP_REPORT_STYLE(TppFormalStyle, rsFormal)
PP_REPORT_STYLE(TppSoftGrayStyle, rsSoftGray)

#undef PP_REPORT_STYLE

// "Bold", "SoftGray": the enumeration value's name without its prefix.
String ppReportStyleName(TppReportStyleType aStyle);
