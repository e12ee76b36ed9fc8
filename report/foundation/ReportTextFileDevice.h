// TppReportTextFileDevice ("ReportTextFile"): every text of a page put on a character grid,
// so that the file reads like the printed page in a fixed-pitch font. Each page gives
// exactly LinesPerPage lines, trailing blanks trimmed, with no form feed between pages and
// no line break after the report's last line.
#pragma once

#include "report/foundation/DrawCommands.h"
#include "report/foundation/FileDevice.h"
#include "report/foundation/TextFileDevice.h"

class TppReportTextFileDevice : public TppFileDevice {
  KOVAR_CLASS(TppReportTextFileDevice, TppFileDevice)

  explicit TppReportTextFileDevice(TComponent* aOwner);

  static String DeviceName() { return "ReportTextFile"; }
  static String DefaultExt() { return "txt"; }
  static String DefaultExtFilter() { return "Text files|*.TXT|All files|*.*"; }
  static String DeviceDescription(Integer aLanguageIndex);

  void ReceivePage(TppPage* aPage) override;
  // EPrintError for a grid with no line or column, or a cell smaller than one unit.
  void WritePage(TppPage* aPage);

  bool GridFromFont() const { return gridFromFont_; }
  void SetGridFromFont(bool value) { gridFromFont_ = value; }
  bool FontSizeFromText() const { return fontSizeFromText_; }
  void SetFontSizeFromText(bool value) { fontSizeFromText_ = value; }
  // Recomputed per page while GridFromFont is set.
  Integer CharsPerLine() const { return charsPerLine_; }
  void SetCharsPerLine(Integer value) { charsPerLine_ = value; }
  Integer LinesPerPage() const { return linesPerPage_; }
  void SetLinesPerPage(Integer value) { linesPerPage_ = value; }
  Integer FontSize() const { return fontSize_; }
  void SetFontSize(Integer value) { fontSize_ = value; }
  // The character cell of the last page written, in mm thousandths.
  Integer CellWidth() const { return cellWidth_; }
  Integer CellHeight() const { return cellHeight_; }

 private:
  struct GridEntry;
  void CalcCharacterGrid(TppPage* aPage, TppDrawText* aFirst);
  void WriteGridLine(String& aLine, Integer& aRow, TppPage* aPage);

  bool gridFromFont_ = true;
  bool fontSizeFromText_ = true;
  Integer charsPerLine_ = 80;
  Integer linesPerPage_ = 66;
  Integer fontSize_ = 12;
  Integer cellWidth_ = 0;
  Integer cellHeight_ = 0;
};
