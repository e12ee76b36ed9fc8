// The option component a form carries: nine groups of control options, one per export format,
// streamed with the form. A descendant makes the nine objects (of device-aware classes, say)
// and hands them to this constructor, which then sets every default on them, so that Visible
// goes through the descendant's own setter.
#pragma once

#include <memory>

#include "platform/components/Component.h"
#include "report/export/ControlOptions.h"

// The nine option objects a descendant makes for the component, which owns them from then on.
struct TExtraControlOptionObjects {
  std::unique_ptr<THTMLControlOptions> HTML;
  std::unique_ptr<TXHTMLControlOptions> XHTML;
  std::unique_ptr<TRTFControlOptions> RTF;
  std::unique_ptr<TWK1ControlOptions> Lotus;
  std::unique_ptr<TWQ1ControlOptions> Quattro;
  std::unique_ptr<TXLSControlOptions> Excel;
  std::unique_ptr<TGraphicControlOptions> Graphic;
  std::unique_ptr<TPDFControlOptions> PDF;
  std::unique_ptr<TPRNControlOptions> DotMatrix;

  // Nine objects of the plain control option classes.
  static TExtraControlOptionObjects MakePlain();
};

class TExtraComponent : public TComponent {
  KOVAR_CLASS(TExtraComponent, TComponent)

  ~TExtraComponent() override;

  // Empty here; a descendant names its library. The setter ignores what it is given.
  virtual String About() const { return String(); }
  String Version() const { return About(); }

  THTMLControlOptions* HTML() const { return options_.HTML.get(); }
  TXHTMLControlOptions* XHTML() const { return options_.XHTML.get(); }
  TRTFControlOptions* RTF() const { return options_.RTF.get(); }
  TWK1ControlOptions* Lotus() const { return options_.Lotus.get(); }
  TWQ1ControlOptions* Quattro() const { return options_.Quattro.get(); }
  TXLSControlOptions* Excel() const { return options_.Excel.get(); }
  TGraphicControlOptions* Graphic() const { return options_.Graphic.get(); }
  TPDFControlOptions* PDF() const { return options_.PDF.get(); }
  TPRNControlOptions* DotMatrix() const { return options_.DotMatrix.get(); }

  static void Publish(TPublisher<TExtraComponent>& p);

 protected:
  // Takes the nine objects (none may be null) and sets the component's defaults on them.
  TExtraComponent(TComponent* AOwner, TExtraControlOptionObjects Options);

 private:
  void SetDefaults();

  TExtraControlOptionObjects options_;
};
