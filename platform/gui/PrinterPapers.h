// Paper and bin codes of the device mode, and how they map to the media and media-source
// keywords that CUPS speaks. Sizes are tenths of a millimetre, portrait.
#pragma once

#include "platform/runtime/Types.h"

constexpr Word DMPAPER_LETTER = 1, DMPAPER_LETTERSMALL = 2, DMPAPER_TABLOID = 3,
               DMPAPER_LEDGER = 4, DMPAPER_LEGAL = 5, DMPAPER_STATEMENT = 6,
               DMPAPER_EXECUTIVE = 7, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A4SMALL = 10,
               DMPAPER_A5 = 11, DMPAPER_B4 = 12, DMPAPER_B5 = 13, DMPAPER_FOLIO = 14,
               DMPAPER_QUARTO = 15, DMPAPER_10X14 = 16, DMPAPER_11X17 = 17, DMPAPER_NOTE = 18,
               DMPAPER_ENV_9 = 19, DMPAPER_ENV_10 = 20, DMPAPER_ENV_11 = 21, DMPAPER_ENV_12 = 22,
               DMPAPER_ENV_14 = 23, DMPAPER_ENV_DL = 27, DMPAPER_ENV_C5 = 28,
               DMPAPER_ENV_C3 = 29, DMPAPER_ENV_C4 = 30, DMPAPER_ENV_C6 = 31,
               DMPAPER_ENV_B5 = 34, DMPAPER_ENV_MONARCH = 37, DMPAPER_JAPANESE_POSTCARD = 43,
               DMPAPER_A2 = 66, DMPAPER_A6 = 70, DMPAPER_USER = 256;

constexpr Word DMBIN_UPPER = 1, DMBIN_ONLYONE = 1, DMBIN_LOWER = 2, DMBIN_MIDDLE = 3,
               DMBIN_MANUAL = 4, DMBIN_ENVELOPE = 5, DMBIN_ENVMANUAL = 6, DMBIN_AUTO = 7,
               DMBIN_TRACTOR = 8, DMBIN_SMALLFMT = 9, DMBIN_LARGEFMT = 10,
               DMBIN_LARGECAPACITY = 11, DMBIN_CASSETTE = 14, DMBIN_FORMSOURCE = 15,
               DMBIN_USER = 256;

// One known paper: its code, the name drivers give it, its CUPS media keyword (empty when
// CUPS has none of its own) and its portrait size.
struct TPaperKind {
  Word Code;
  const char* Name;
  const char* Media;
  Integer Width;
  Integer Height;
};

// The known paper with this code, or null.
const TPaperKind* PaperKindOfCode(Word code);
// The known paper with this media keyword ("iso_a4_210x297mm"), or null.
const TPaperKind* PaperKindOfMedia(const String& media);
// The paper code of a media keyword: the known code, else a code above 1000 derived from
// the keyword alone, so that it stays the same on every machine and in every list order.
Word PaperCodeOfMedia(const String& media);
// The media keyword CUPS takes for a paper of this size: "custom_100x150mm".
String CustomMediaName(Integer widthTenths, Integer heightTenths);

// The bin code of a media-source keyword ("auto" 7, "manual" 4, "tray-1" 1 ...; unknown
// keywords get a stable code above 1000) and the name shown for it ("Tray 1").
Word BinCodeOfSource(const String& source);
String BinNameOfSource(const String& source);
