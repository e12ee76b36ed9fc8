// TppTextFileDevice ("TextFile"): writes the texts report components mark for saving as
// records, one line per band: comma- or tab-separated, fixed-length, or joined as they are
// (ftCustom, where a save-text handler decides). No header line, CR LF between lines and
// none after the report's last line.
#pragma once

#include "report/foundation/DrawCommands.h"
#include "report/foundation/FileDevice.h"

using TppSaveTextComponentEvent = TMethodRef<void(TObject* Sender, TComponent* aComponent, String& Text)>;

// The text fitted to a length by the older alignment: cut to its first characters, or
// padded with blanks after (left), before (right) or around it (centre, the odd blank after).
String ppFitTextToLength(const String& aText, Integer aLength, TAlignment aAlignment);

class TppTextFileDevice : public TppFileDevice {
  KOVAR_CLASS(TppTextFileDevice, TppFileDevice)

  explicit TppTextFileDevice(TComponent* aOwner);

  static String DeviceName() { return "TextFile"; }
  static String DefaultExt() { return "txt"; }
  static String DefaultExtFilter() { return "Text files|*.TXT|All files|*.*"; }
  static String DeviceDescription(Integer aLanguageIndex);

  // Then every per-line field is cleared.
  void StartJob() override;
  void EndJob() override;
  void ReceivePage(TppPage* aPage) override;
  void WritePage(TppPage* aPage);

  TppFileType FileType() const { return fileType_; }
  // Ignored while busy.
  void SetFileType(TppFileType value);

  // The state of the field being written, for the save-text handler.
  bool LastField() const { return lastField_; }
  bool LastLineOfPage() const { return lastLineOfPage_; }
  bool FirstLineOfReport() const { return firstLineOfReport_; }
  Integer FieldNo() const { return fieldNo_; }
  Integer LineNo() const { return lineNo_; }
  bool LastLineOfReport() const { return lastLineOfReport_; }
  bool FirstField() const { return firstField_; }
  bool FirstFieldOfPage() const { return firstFieldOfPage_; }

  // Called for every field before it is added; it may change the text.
  TppSaveTextComponentEvent OnSaveText;

 private:
  void ClearLineState();
  // The field as the format stores it, before the save-text handler sees it.
  String FormatField(const TppDrawText* aText) const;
  void WriteLine(const String& aLine, TppPage* aPage);

  bool lastField_ = false;
  bool lastLineOfPage_ = false;
  bool firstLineOfReport_ = false;
  Integer fieldNo_ = 0;
  Integer lineNo_ = 0;
  bool lastLineOfReport_ = false;
  bool firstField_ = false;
  bool firstFieldOfPage_ = false;
  TppFileType fileType_ = ftComma;
};
