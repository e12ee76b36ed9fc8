// TPRNFormat: the dot-matrix printer writer. Each page's texts are laid out on a character
// grid (columns by characters per inch, rows by lines per inch) and written as lines with the
// control codes of an Epson-compatible printer, in the OEM code page, to the output file or,
// when the export has no file name, straight to the printer port (a runtime text file).
#pragma once

#include <memory>

#include "platform/runtime/TextFiles.h"
#include "report/export/ExtraFormat.h"

class TPRNFormat : public TExtraFormat {
  KOVAR_CLASS(TPRNFormat, TExtraFormat)

  TPRNFormat() = default;
  TPRNFormatOptions* Options() const { return options_.get(); }
  String DefaultExtension() const override { return "PRN"; }
  void WriteString(const String& Bytes) override;
  void BeginDocument() override;
  void EndDocument() override;
  void EndPage() override;
  void WriteItems(TReportItemList& List) override;
  void AbandonDocument() override;

  // Writes the control sequence unless the printer takes none.
  void SendControl(const String& Codes);
  // The sequences that switch the font's styles on and off (bold, italic, underline).
  void StyleCodes(TFont& Font, String& OnCodes, String& OffCodes) const;

 private:
  // A port error names the port; the error's code stays the class library's.
  [[noreturn]] void RaisePortError(const EInOutError& error) const;

  std::unique_ptr<TPRNFormatOptions> options_ = std::make_unique<TPRNFormatOptions>();
  std::unique_ptr<TextFile> portFile_;  // open while the document goes to the port
};
