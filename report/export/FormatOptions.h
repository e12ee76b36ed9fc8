// The options a writer reads while it writes one format: plain objects with the constructor
// defaults a job uses when no option component exists (they differ from the component's in a
// few places). AssignFrom takes the values of the same format's control options (every
// published one) or of another format options object of the class or a descendant (every
// field); any other source changes nothing.
#pragma once

#include <memory>

#include "platform/runtime/StringList.h"
#include "report/export/OptionValues.h"

class TExtraFormatOptions : public TObject {
  KOVAR_CLASS(TExtraFormatOptions, TObject)

  TExtraFormatOptions() = default;

  bool Visible = true;
  TReportExportItems ItemsToExport = AllReportExportItems;

  virtual void SetVisibleOption(bool Value) { Visible = Value; }
  virtual void AssignFrom(TObject* Source) { (void)Source; }
};

class THTMLFormatOptions : public TExtraFormatOptions, public THTMLOptionValues {
  KOVAR_CLASS(THTMLFormatOptions, TExtraFormatOptions)
  THTMLFormatOptions();
  void AssignFrom(TObject* Source) override;

 protected:
  // The copy from HTML format options (or a descendant's) alone; false for any other source.
  bool AssignFromFormatOptions(TObject* Source);
};

class TXHTMLFormatOptions : public THTMLFormatOptions {
  KOVAR_CLASS(TXHTMLFormatOptions, THTMLFormatOptions)
  TXHTMLFormatOptions() = default;
  void AssignFrom(TObject* Source) override;
};

class TRTFFormatOptions : public TExtraFormatOptions, public TRTFOptionValues {
  KOVAR_CLASS(TRTFFormatOptions, TExtraFormatOptions)
  TRTFFormatOptions();
  void AssignFrom(TObject* Source) override;
};

class TWK1FormatOptions : public TExtraFormatOptions, public TWorksheetOptionValues {
  KOVAR_CLASS(TWK1FormatOptions, TExtraFormatOptions)
  TWK1FormatOptions();
  void AssignFrom(TObject* Source) override;
};

class TWQ1FormatOptions : public TExtraFormatOptions, public TWorksheetOptionValues {
  KOVAR_CLASS(TWQ1FormatOptions, TExtraFormatOptions)
  TWQ1FormatOptions();
  void AssignFrom(TObject* Source) override;
};

class TXLSFormatOptions : public TExtraFormatOptions, public TXLSOptionValues {
  KOVAR_CLASS(TXLSFormatOptions, TExtraFormatOptions)
  TXLSFormatOptions();
  void AssignFrom(TObject* Source) override;

  // The height of one worksheet row in mm thousandths; no option changes it.
  Integer RowHeight = 4498;
};

class TPDFFormatOptions : public TExtraFormatOptions, public TPDFOptionValues {
  KOVAR_CLASS(TPDFFormatOptions, TExtraFormatOptions)
  TPDFFormatOptions();
  void AssignFrom(TObject* Source) override;

  // The face names of fonts to embed; owned.
  TStringList* FontsToEmbed() const { return fontsToEmbed_.get(); }

 private:
  std::unique_ptr<TStringList> fontsToEmbed_ = std::make_unique<TStringList>();
};

class TGraphicFormatOptions : public TExtraFormatOptions, public TGraphicOptionValues {
  KOVAR_CLASS(TGraphicFormatOptions, TExtraFormatOptions)
  TGraphicFormatOptions();
  void AssignFrom(TObject* Source) override;
};

class TPRNFormatOptions : public TExtraFormatOptions, public TPRNOptionValues {
  KOVAR_CLASS(TPRNFormatOptions, TExtraFormatOptions)
  TPRNFormatOptions();
  void AssignFrom(TObject* Source) override;
};
