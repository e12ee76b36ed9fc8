// THTMLFormat and TXHTMLFormat: every report page as an absolutely placed layout, one table cell
// per page and one div per item, in pixels. Texts keep their fonts through CSS classes (or inline
// styles for fonts first met after the head was written), lines, shapes and pictures become JPEG
// files beside the pages, rich text becomes an HTML fragment. Pages go into one file each
// (RPTnnnn.HTM, linked back and forward) or all into the device's file. A page file is written
// under a passing name ("RPT0001.HTM.partial") and renamed to its own when the page ended whole, so
// a page file is whole or absent and an older one stays until replaced. The XHTML writer reads its
// own options and writes well-formed XML in UTF-8.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/runtime/StringList.h"
#include "report/export/ExtraFormat.h"

class TFileStream;

class THTMLFormat : public TExtraFormat {
  KOVAR_CLASS(THTMLFormat, TExtraFormat)
  THTMLFormat();
  ~THTMLFormat() override;
  THTMLFormatOptions* Options() const { return options_.get(); }
  String DefaultExtension() const override { return "HTM"; }

  void WriteString(const String& Bytes) override;
  void WriteItems(TReportItemList& List) override;
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  // Each page is written as it ends, its head naming the charset its text is in (the Charset
  // option, else the ANSI code page; UTF-8 for XHTML). A page in a file of its own leaves the main
  // file empty, and it is removed; in single-file mode a page goes below the previous one in the
  // main file, whose head is then written once.
  void EndPage() override;
  void AbandonDocument() override;

  // "F" + number of the font's class; a font not yet registered is registered when Register
  // is set, else the answer is empty.
  String FontClass(TFont& Font, bool Register);
  void WriteStyles();
  void WriteMetas();

  TStringList* FontKeys() const { return fontKeys_.get(); }
  TStringList* ClassRules() const { return classRules_.get(); }
  bool HeadPending = true;

 protected:
  // The options in effect: the HTML writer's own, or the XHTML writer's.
  virtual THTMLFormatOptions& Active() const { return *options_; }
  bool XHTML = false;

 private:
  bool SingleFile() const { return Active().SingleFileOutput; }
  // The name of page n's file, without a folder.
  String PageFileName(Integer n) const;
  String ClassRule(TFont& Font) const;
  String ItemHTML(TReportItem& Item, Integer Index);
  String TextItemHTML(TReportTextItem& Item, Integer W, Integer H);
  String PictureHTML(TReportItem& Item, Integer W, Integer H);
  String ImageEnd() const { return XHTML ? "\" border=\"0\" />" : "\" border=\"0\">"; }
  // An option's text put into an attribute or a link text; in XHTML made well-formed.
  String OptionText(const String& s, bool Attribute) const;
  void WriteLinks();
  void FreeLists();
  // Closes the page file being written and removes it under its passing name.
  void DiscardPageFile();

  std::unique_ptr<THTMLFormatOptions> options_ = std::make_unique<THTMLFormatOptions>();
  std::unique_ptr<TStringList> fontKeys_;
  std::unique_ptr<TStringList> classRules_;
  std::unordered_map<String, int> fontIndex_;  // key -> position in fontKeys_, so lookups do not walk it
  std::unique_ptr<TFileStream> pageFile_;
  String pageFileName_;  // the name pageFile_ takes when its page is whole
};

// The HTML writer in XHTML mode: it reads every option from its XHTML options.
// Writes UTF-8 throughout, numeric references for non-breaking blanks, and makes the designer's
// option texts (links, base address, style sheet) well-formed, so XML readers take its pages; the
// tests read both kinds back with xmllint.
class TXHTMLFormat : public THTMLFormat {
  KOVAR_CLASS(TXHTMLFormat, THTMLFormat)
  TXHTMLFormat() = default;
  TXHTMLFormatOptions* XHTMLOptions() const { return xhtmlOptions_.get(); }
  void BeginDocument() override;

 protected:
  THTMLFormatOptions& Active() const override { return *xhtmlOptions_; }

 private:
  std::unique_ptr<TXHTMLFormatOptions> xhtmlOptions_ = std::make_unique<TXHTMLFormatOptions>();
};
