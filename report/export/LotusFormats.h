// The Lotus (WK1) and Quattro (WQ1) worksheet writers: each row band holding a text becomes a
// worksheet row and each text or rich-text item one cell, written straight to the output
// stream. The two differ in the version of the first record and in how a label carries its
// length. Labels are written in the DOS code page (437), as worksheet readers take them.
//
// The Lotus and Quattro writers share one base that writes the records straight to the stream (a
// cell per text of each row band); the two differ in the version word and the label layout, and a
// Quattro label is cut to the 255 characters its length byte holds. Labels are written in the DOS
// code page 437, which spreadsheet readers take them in, each character 437 lacks as its nearest
// one. The dot-matrix writer (report/export/PRNFormat.h) lays each page's texts out on a character
// grid and writes lines with printer codes in the OEM code page; without a file name it writes to
// its port through the runtime's text files, which map printer and serial port names to files of
// the configuration folder's devices folder (each job added to the end), flushing every write; a
// port error is an EInOutError naming the port.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"

// What the two writers share; the formats below say how a label's text is laid out.
class TLotusWorksheetFormat : public TExtraFormat {
  KOVAR_CLASS(TLotusWorksheetFormat, TExtraFormat)

  TLotusWorksheetFormat() = default;
  void EndDocument() override;
  void WriteItems(TReportItemList& Band) override;

 protected:
  // Starts the document with the version word of the first record, taking the options given.
  void BeginWorksheet(TExtraFormatOptions& own, const TWorksheetOptionValues& values, TExtraFormatOptions* entry,
                      Integer version);
  // The label record's bytes after the row word: the prefix, the text and its length or end.
  virtual String LabelText(const String& text) const = 0;

 private:
  void WriteTextItem(TReportTextItem& Item, Word column, Word row);
  void WriteLabel(const String& text, Word column, Word row);

  Integer colSpacing_ = 0;
};

class TWK1Format : public TLotusWorksheetFormat {
  KOVAR_CLASS(TWK1Format, TLotusWorksheetFormat)
  TWK1Format() = default;
  TWK1FormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  String DefaultExtension() const override { return "WK1"; }

 protected:
  String LabelText(const String& text) const override;

 private:
  std::unique_ptr<TWK1FormatOptions> options_ = std::make_unique<TWK1FormatOptions>();
};

class TWQ1Format : public TLotusWorksheetFormat {
  KOVAR_CLASS(TWQ1Format, TLotusWorksheetFormat)
  TWQ1Format() = default;
  TWQ1FormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  String DefaultExtension() const override { return "WQ1"; }

 protected:
  String LabelText(const String& text) const override;

 private:
  std::unique_ptr<TWQ1FormatOptions> options_ = std::make_unique<TWQ1FormatOptions>();
};
