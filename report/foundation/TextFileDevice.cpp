/*
 * Turns the saveable texts of each report page into lines of a text file. ReceivePage passes a
 * requested page that is not skipped to WritePage, which collects the marked texts, sorts them by
 * save key and joins neighbouring fields of one band into a line. Each field is formatted for the
 * file type and then offered to the OnSaveText handler, which can read the position flags and
 * counters kept as members. These are reset when a job starts and ends, so line numbers run on
 * across pages.
 */
#include "report/foundation/TextFileDevice.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/Format.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

namespace {

struct SavedField {
  String Key;
  TppDrawText* Text;
};

// Comma records quote a field holding a comma, a quote, a blank or a line break, with
// inner quotes doubled, so a reader splits the record where it was joined.
String QuoteCommaField(const String& text) {
  if (text.find_first_of(", \"\r\n") == String::npos) return text;
  String quoted = "\"";
  for (char c : text) {
    // For example, the field a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// A tab record has no quoting: a tab or line break inside a field becomes a blank.
String FlattenTabField(const String& text) {
  String flat;
  flat.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one blank for CR LF
    flat += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  }
  return flat;
}

}  // namespace

String ppFitTextToLength(const String& aText, Integer aLength, TAlignment aAlignment) {
  // A zero or negative length counts as 0 and gives an empty text.
  const std::size_t length = aLength > 0 ? static_cast<std::size_t>(aLength) : 0;
  if (aText.size() >= length) return aText.substr(0, length);
  const std::size_t missing = length - aText.size();
  switch (aAlignment) {
    case taRightJustify: return String(missing, ' ') + aText;
    // Fitting "ab" to 5 leaves 3 blanks: 3 / 2 = 1 goes before and the other 2 after.
    case taCenter: return String(missing / 2, ' ') + aText + String(missing - missing / 2, ' ');
    default: return aText + String(missing, ' ');
  }
}

TppTextFileDevice::TppTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

String TppTextFileDevice::DeviceDescription(Integer aLanguageIndex) {
  (void)aLanguageIndex;
  return ppLoadStr(37);
}

void TppTextFileDevice::SetFileType(TppFileType value) {
  if (!Busy()) fileType_ = value;
}

void TppTextFileDevice::ClearLineState() {
  lastField_ = lastLineOfPage_ = firstLineOfReport_ = lastLineOfReport_ = firstField_ = firstFieldOfPage_ = false;
  fieldNo_ = 0;
  lineNo_ = 0;
}

void TppTextFileDevice::StartJob() {
  inherited::StartJob();
  ClearLineState();
}

void TppTextFileDevice::EndJob() {
  ClearLineState();
  inherited::EndJob();
}

void TppTextFileDevice::ReceivePage(TppPage* aPage) {
  inherited::ReceivePage(aPage);
  if (!PageIsRequested()) return;
  UpdateStatus(aPage);
  if (!SkipPage()) WritePage(aPage);
}

String TppTextFileDevice::FormatField(const TppDrawText* aText) const {
  switch (fileType_) {
    case ftFixedLength: return ppFitTextToLength(aText->Text(), aText->SaveLength(), aText->Alignment());
    case ftComma: return QuoteCommaField(aText->Text());
    case ftTab: return FlattenTabField(aText->Text());
    case ftCustom: break;
  }
  return aText->Text();
}

void TppTextFileDevice::WritePage(TppPage* aPage) {
  std::vector<SavedField> fields;
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage->GetDrawCommand(i));
    if (text && text->BandSave() && text->ComponentSave()) fields.push_back({text->GetSaveOrderKey(), text});
  }
  if (fields.empty()) return;
  // The sort is stable, so texts with equal keys keep their drawing order.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const SavedField& a, const SavedField& b) { return a.Key < b.Key; });

  // Fixed-length and custom files have no separator; their fields are joined directly.
  const String separator = fileType_ == ftComma ? "," : fileType_ == ftTab ? "\t" : "";
  firstFieldOfPage_ = true;
  lastLineOfPage_ = false;
  firstLineOfReport_ = aPage->AbsolutePageNo() == 1;
  const Integer lastBand = fields.back().Text->BandSaveNo();

  std::size_t at = 0;
  while (at < fields.size()) {
    // A line is a run of neighbouring fields with the same band number, so the save keys must keep
    // a band's fields together.
    const Integer band = fields[at].Text->BandSaveNo();
    fieldNo_ = 0;
    firstField_ = true;
    lastField_ = false;
    String line;
    lastLineOfReport_ = aPage->LastPage() && band == lastBand;
    for (; at < fields.size() && fields[at].Text->BandSaveNo() == band; ++at) {
      // The flags are set before the handler is called, so it can tell, for instance, that it has
      // the last field and append an ending.
      if (at + 1 == fields.size()) {
        lastField_ = true;
        lastLineOfPage_ = true;
      } else if (fields[at + 1].Text->BandSaveNo() != band) {
        lastField_ = true;
      }
      TppDrawText* text = fields[at].Text;
      String field = FormatField(text);
      OnSaveText.CallIfAssigned(this, text->TextComponent, field);
      firstFieldOfPage_ = false;
      if (firstField_) firstField_ = false;
      else field = separator + field;
      line += field;
      ++fieldNo_;
    }
    WriteLine(line, aPage);
    firstLineOfReport_ = false;
    ++lineNo_;
  }
}

void TppTextFileDevice::WriteLine(const String& aLine, TppPage* aPage) {
  if (aLine.empty()) return;
  WriteText(aLine);
  // Custom files get no line breaks from here; the handler supplies any that are wanted.
  if ((aPage->LastPage() && lastLineOfPage_) || fileType_ == ftCustom) return;
  WriteText("\r\n");
}

void RegisterTextFileDeviceClasses() {
  ppRegisterDeviceClass<TppTextFileDevice>();
}

void UnregisterTextFileDeviceClasses() {
  ppUnregisterDeviceClass(TppTextFileDevice::StaticClass());
}
