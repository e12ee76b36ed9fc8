// The report wizard's layouts: for every band of a report the decoration it gets (lines above or
// below, a rectangle, boxes around components), which band carries the column labels and where,
// and whether group fields print in their group headers, stepped per level. A layout object is
// made by name for one generation ("Tpp" + layout name + "Layout") and freed after it.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Component.h"

class TppBand;
class TppCustomReport;

enum TppReportLayoutType : Byte {
  rlVertical,
  rlTabular,
  rlStepped,
  rlBlock,
  rlOutline1,
  rlOutline2,
  rlAlignLeft1,
  rlAlignLeft2
};

// The band decorations.
namespace ppBandDecoration {
constexpr Byte None = 0, SingleLines = 1, DoubleLines = 2, LineAbove = 3, LineBelow = 4, Rectangle = 5, Boxes = 6;
}

// The engine has a TppBandLayout of its own (a band's generation state); the wizard's lives here.
namespace ppWizardLayout {

class TppBandLayout : public TComponent {
  KOVAR_CLASS(TppBandLayout, TComponent)
  using OwnerType = TComponent;

  explicit TppBandLayout(TComponent* AOwner) : TComponent(AOwner) {}

  Byte Kind = ppBandDecoration::None;
};

}  // namespace ppWizardLayout

class TppReportLayout : public TComponent {
  KOVAR_CLASS(TppReportLayout, TComponent)
  using OwnerType = TComponent;

  explicit TppReportLayout(TComponent* AOwner);
  ~TppReportLayout() override;

  // Makes a band layout for every band of the report and defines it. Called once, after
  // construction, so that the class's own DefineBandLayout runs.
  void DefineBands(TppCustomReport* aReport);
  virtual void DefineBandLayout(ppWizardLayout::TppBandLayout* aBandLayout, TppBand* aBand) {
    (void)aBandLayout, (void)aBand;
  }
  ppWizardLayout::TppBandLayout* GetBandLayout(TppBand* aBand) const;

  bool GroupFieldsInHeader = false;
  Integer LabelTop = 5;
  TppBand* LabelBand = nullptr;
  bool IndentGroups = false;
  TppCustomReport* Report() const { return report_; }

 protected:
  void ApplyLayout(TppReportLayoutType aLayout, ppWizardLayout::TppBandLayout* aBandLayout, TppBand* aBand);

 private:
  std::vector<TppBand*> bands_;
  std::vector<std::unique_ptr<ppWizardLayout::TppBandLayout>> bandLayouts_;
  TppCustomReport* report_ = nullptr;
};

#define PP_REPORT_LAYOUT(Name, Type)                                                               \
  class Name : public TppReportLayout {                                                            \
    KOVAR_CLASS(Name, TppReportLayout)                                                             \
    using OwnerType = TComponent;                                                                  \
    explicit Name(TComponent* AOwner) : TppReportLayout(AOwner) {}                                 \
    void DefineBandLayout(ppWizardLayout::TppBandLayout* aBandLayout, TppBand* aBand) override {   \
      ApplyLayout(Type, aBandLayout, aBand);                                                       \
    }                                                                                              \
  };

PP_REPORT_LAYOUT(TppTabularLayout, rlTabular)
PP_REPORT_LAYOUT(TppVerticalLayout, rlVertical)
PP_REPORT_LAYOUT(TppSteppedLayout, rlStepped)
PP_REPORT_LAYOUT(TppBlockLayout, rlBlock)
PP_REPORT_LAYOUT(TppOutline1Layout, rlOutline1)
PP_REPORT_LAYOUT(TppOutline2Layout, rlOutline2)
PP_REPORT_LAYOUT(TppAlignLeft1Layout, rlAlignLeft1)
PP_REPORT_LAYOUT(TppAlignLeft2Layout, rlAlignLeft2)

#undef PP_REPORT_LAYOUT

// "Tabular", "AlignLeft2": the enumeration value's name without its prefix.
String ppReportLayoutName(TppReportLayoutType aLayout);
