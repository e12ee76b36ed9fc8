// The layout factory: which component class prints a field of a data type, and the field
// components and labels that the data tree's auto layout drops on a band. Used through its
// class operations only; the installed factory is the one the wizard and the data tree ask.
#pragma once

#include "report/foundation/ReportTypes.h"
#include "platform/runtime/ObjectBase.h"

class TComponent;
class TFont;
class TppBand;
class TppComponent;
class TppCustomReport;
class TppField;

class TppLayoutFactory {
 public:
  virtual ~TppLayoutFactory() = default;

  // A component for the field in the band, sized by SizeComponent; made for the report.
  virtual TppComponent* CreateField(TppCustomReport* aReport, TppBand* aBand, TFont* aFont, TppField* aField) const;
  // A shape framing the component, 2 pixels out on every side, behind it.
  virtual TppComponent* CreateShape(TppCustomReport* aReport, TppComponent* aComponent) const;
  virtual TppComponent* CreateLabel(TppCustomReport* aReport, TppBand* aBand, TFont* aFont, TppField* aField) const;
  virtual TClass ComponentClassFor(TppDataType aDataType) const;
  virtual void SizeComponent(TppComponent* aComponent) const;
};

// The installed factory (the plain one from program start); null after program end.
const TppLayoutFactory* ppLayoutFactory();
// Not owned: the factory must outlive its installation.
void ppSetLayoutFactory(const TppLayoutFactory* aFactory);

// True when the component prints with a font of its own (texts and memos, not pictures or lines).
bool ppComponentHasFont(TppComponent* aComponent);

// Pictures stretch in 50 x 50, memos get 150 x 50; other components are left as they are.
void ppSizePictureOrMemo(TppComponent* aComponent);

// Text measures in screen pixels with a font. The wizard and the factory measure through the
// installed metrics (not owned); without one, on a screen bitmap's canvas.
class IppWizardTextMetrics {
 public:
  virtual ~IppWizardTextMetrics() = default;
  virtual Integer TextWidth(TFont* aFont, const String& aText) = 0;
  virtual Integer TextHeight(TFont* aFont, const String& aText) = 0;
};
// Tests fill it with fixed metrics.
void ppSetWizardTextMetrics(IppWizardTextMetrics* aMetrics);
Integer ppWizardTextWidth(TFont* aFont, const String& aText);
Integer ppWizardTextHeight(TFont* aFont, const String& aText);
