/*
 * Translates between the numeric paper and bin codes of a device mode and the media and
 * media-source keywords of CUPS, using two constant tables scanned from the top. A keyword found
 * in a table gets the code listed there; any other gets a hashed code, which nothing here can turn
 * back into a keyword. Results depend on the arguments and the tables alone, so there is no state
 * to set up and no order of calls to keep.
 */
#include "platform/gui/PrinterPapers.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace {

// Several papers share a size, but a keyword stands on one row only: Tabloid carries
// na_ledger_11x17in while 11x17 leaves its keyword empty, so that keyword leads to code 3 and not
// to 17.
constexpr std::array kPapers{
    TPaperKind{DMPAPER_LETTER, "Letter", "na_letter_8.5x11in", 2159, 2794},
    TPaperKind{DMPAPER_LETTERSMALL, "Letter Small", "", 2159, 2794},
    TPaperKind{DMPAPER_TABLOID, "Tabloid", "na_ledger_11x17in", 2794, 4318},
    TPaperKind{DMPAPER_LEDGER, "Ledger", "", 4318, 2794},
    TPaperKind{DMPAPER_LEGAL, "Legal", "na_legal_8.5x14in", 2159, 3556},
    TPaperKind{DMPAPER_STATEMENT, "Statement", "na_invoice_5.5x8.5in", 1397, 2159},
    TPaperKind{DMPAPER_EXECUTIVE, "Executive", "na_executive_7.25x10.5in", 1842, 2667},
    TPaperKind{DMPAPER_A3, "A3", "iso_a3_297x420mm", 2970, 4200},
    TPaperKind{DMPAPER_A4, "A4", "iso_a4_210x297mm", 2100, 2970},
    TPaperKind{DMPAPER_A4SMALL, "A4 Small", "", 2100, 2970},
    TPaperKind{DMPAPER_A5, "A5", "iso_a5_148x210mm", 1480, 2100},
    TPaperKind{DMPAPER_B4, "B4 (JIS)", "jis_b4_257x364mm", 2570, 3640},
    TPaperKind{DMPAPER_B5, "B5 (JIS)", "jis_b5_182x257mm", 1820, 2570},
    TPaperKind{DMPAPER_FOLIO, "Folio", "na_foolscap_8.5x13in", 2159, 3302},
    TPaperKind{DMPAPER_QUARTO, "Quarto", "", 2150, 2750},
    TPaperKind{DMPAPER_10X14, "10x14", "na_10x14_10x14in", 2540, 3556},
    TPaperKind{DMPAPER_11X17, "11x17", "", 2794, 4318},
    TPaperKind{DMPAPER_NOTE, "Note", "", 2159, 2794},
    TPaperKind{DMPAPER_ENV_9, "Envelope #9", "na_number-9_3.875x8.875in", 984, 2254},
    TPaperKind{DMPAPER_ENV_10, "Envelope #10", "na_number-10_4.125x9.5in", 1048, 2413},
    TPaperKind{DMPAPER_ENV_11, "Envelope #11", "na_number-11_4.5x10.375in", 1143, 2635},
    TPaperKind{DMPAPER_ENV_12, "Envelope #12", "na_number-12_4.75x11in", 1207, 2794},
    TPaperKind{DMPAPER_ENV_14, "Envelope #14", "na_number-14_5x11.5in", 1270, 2921},
    TPaperKind{DMPAPER_ENV_DL, "Envelope DL", "iso_dl_110x220mm", 1100, 2200},
    TPaperKind{DMPAPER_ENV_C5, "Envelope C5", "iso_c5_162x229mm", 1620, 2290},
    TPaperKind{DMPAPER_ENV_C3, "Envelope C3", "iso_c3_324x458mm", 3240, 4580},
    TPaperKind{DMPAPER_ENV_C4, "Envelope C4", "iso_c4_229x324mm", 2290, 3240},
    TPaperKind{DMPAPER_ENV_C6, "Envelope C6", "iso_c6_114x162mm", 1140, 1620},
    TPaperKind{DMPAPER_ENV_B5, "Envelope B5", "iso_b5_176x250mm", 1760, 2500},
    TPaperKind{DMPAPER_ENV_MONARCH, "Envelope Monarch", "na_monarch_3.875x7.5in", 984, 1905},
    TPaperKind{DMPAPER_JAPANESE_POSTCARD, "Japanese Postcard", "jpn_hagaki_100x148mm", 1000, 1480},
    TPaperKind{DMPAPER_A2, "A2", "iso_a2_420x594mm", 4200, 5940},
    TPaperKind{DMPAPER_A6, "A6", "iso_a6_105x148mm", 1050, 1480},
};

struct TBinKind {
  const char* Source;
  Word Code;
  const char* Name;
};

// Keywords are unique here but codes are not: "tray-1" and "top" both give 1. A caller that needs
// distinct codes within one printer has to settle that itself, as ReadBins does.
constexpr std::array kBins{
    TBinKind{"auto", DMBIN_AUTO, "Automatically Select"},
    TBinKind{"manual", DMBIN_MANUAL, "Manual Feed"},
    TBinKind{"tray-1", DMBIN_UPPER, "Tray 1"},
    TBinKind{"tray-2", DMBIN_LOWER, "Tray 2"},
    TBinKind{"tray-3", DMBIN_MIDDLE, "Tray 3"},
    TBinKind{"top", DMBIN_UPPER, "Upper"},
    TBinKind{"bottom", DMBIN_LOWER, "Lower"},
    TBinKind{"middle", DMBIN_MIDDLE, "Middle"},
    TBinKind{"envelope", DMBIN_ENVELOPE, "Envelope"},
    TBinKind{"large-capacity", DMBIN_LARGECAPACITY, "Large Capacity"},
    TBinKind{"main", DMBIN_FORMSOURCE, "Main"},
};

// Codes for keywords no table knows: FNV-1a of the keyword folded into 1001..32767, so the
// code a layout stores finds the same paper or bin again on another machine.
Word StableCode(const String& keyword) {
  // Device modes may hold these codes, so a change to either constant or to the folding below
  // would make stored codes miss their paper or bin.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : keyword) hash = (hash ^ c) * 16777619u;
  // Remainders 0 to 31766 give 1001 to 32767, clear of the table codes and of DMPAPER_USER (256)
  // and still positive in a signed 16-bit field. Two different keywords can fold to the same code.
  return static_cast<Word>(1001 + hash % (32767 - 1001 + 1));
}

}  // namespace

const TPaperKind* PaperKindOfCode(Word code) {
  for (const TPaperKind& kind : kPapers)
    if (kind.Code == code) return &kind;
  return nullptr;
}

const TPaperKind* PaperKindOfMedia(const String& media) {
  // Rows without a keyword hold an empty string, so without this test an empty argument would
  // match Letter Small.
  if (media.empty()) return nullptr;
  for (const TPaperKind& kind : kPapers)
    if (media == kind.Media) return &kind;
  return nullptr;
}

Word PaperCodeOfMedia(const String& media) {
  if (const TPaperKind* kind = PaperKindOfMedia(media)) return kind->Code;
  return StableCode(media);
}

String CustomMediaName(Integer widthTenths, Integer heightTenths) {
  // Tenths of a millimetre written as millimetres with at most one decimal.
  auto mm = [](Integer tenths) {
    char text[32];
    // 2100 becomes "210" and 2159 becomes "215.9"; splitting by division and remainder expects a
    // size that is not negative.
    if (tenths % 10 == 0)
      std::snprintf(text, sizeof text, "%d", tenths / 10);
    else
      std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
    return String(text);
  };
  return "custom_" + mm(widthTenths) + "x" + mm(heightTenths) + "mm";
}

Word BinCodeOfSource(const String& source) {
  for (const TBinKind& kind : kBins)
    if (source == kind.Source) return kind.Code;
  return StableCode(source);
}

String BinNameOfSource(const String& source) {
  for (const TBinKind& kind : kBins)
    if (source == kind.Source) return kind.Name;
  String name = source;
  // An unlisted keyword is made readable by itself: "by-pass-tray" becomes "By pass tray", with
  // only the first letter raised.
  for (char& c : name)
    if (c == '-' || c == '_') c = ' ';
  // std::toupper is undefined for negative values, hence the cast to unsigned char before the
  // call.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}
