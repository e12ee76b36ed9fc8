// The published options of one export format, as the option component on a form carries and
// streams them. No property declares a default, so a form stores every value; the component
// sets the defaults when it is made (TExtraComponent). The device-aware descendants, whose
// Visible adds or removes their device, come with the devices.
#pragma once

#include <memory>

#include "platform/runtime/StringList.h"
#include "report/export/OptionValues.h"

// What every format's control options hold: the item kinds to export and Visible, whose
// setter is the one operation a descendant overrides.
class TExtraControlOptions : public TPersistent {
  KOVAR_CLASS(TExtraControlOptions, TPersistent)

  TReportExportItems ItemsToExport;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value) { visible_ = Value; }

 private:
  bool visible_ = false;
};

class THTMLControlOptions : public TExtraControlOptions, public THTMLOptionValues {
  KOVAR_CLASS(THTMLControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<THTMLControlOptions>& p);
};

// The same options as the HTML ones, for the XHTML format; not a descendant of them.
class TXHTMLControlOptions : public TExtraControlOptions, public THTMLOptionValues {
  KOVAR_CLASS(TXHTMLControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TXHTMLControlOptions>& p);
};

class TRTFControlOptions : public TExtraControlOptions, public TRTFOptionValues {
  KOVAR_CLASS(TRTFControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TRTFControlOptions>& p);
};

class TWK1ControlOptions : public TExtraControlOptions, public TWorksheetOptionValues {
  KOVAR_CLASS(TWK1ControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TWK1ControlOptions>& p);
};

class TWQ1ControlOptions : public TExtraControlOptions, public TWorksheetOptionValues {
  KOVAR_CLASS(TWQ1ControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TWQ1ControlOptions>& p);
};

class TXLSControlOptions : public TExtraControlOptions, public TXLSOptionValues {
  KOVAR_CLASS(TXLSControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TXLSControlOptions>& p);
};

class TPDFControlOptions : public TExtraControlOptions, public TPDFOptionValues {
  KOVAR_CLASS(TPDFControlOptions, TExtraControlOptions)

  // The face names of fonts to embed; owned.
  TStringList* FontsToEmbed() const { return fontsToEmbed_.get(); }
  // Takes a copy of the lines.
  void SetFontsToEmbed(TStrings* Value) { fontsToEmbed_->Assign(Value); }

  static void Publish(TPublisher<TPDFControlOptions>& p);

 private:
  std::unique_ptr<TStringList> fontsToEmbed_ = std::make_unique<TStringList>();
};

class TGraphicControlOptions : public TExtraControlOptions, public TGraphicOptionValues {
  KOVAR_CLASS(TGraphicControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TGraphicControlOptions>& p);
};

class TPRNControlOptions : public TExtraControlOptions, public TPRNOptionValues {
  KOVAR_CLASS(TPRNControlOptions, TExtraControlOptions)
  static void Publish(TPublisher<TPRNControlOptions>& p);
};
