// Finding a record by one field's value: through the table's index where the index starts with
// the field, else by a scan. The scan reads the next records of an engine-table dataset
// straight from its cursor and moves only once, on the hit; calculated and lookup fields and
// datasets of other families are walked record by record. Rich-text memos are compared on
// their plain text. The locate dialog calls it, as does FindFieldValue.
#pragma once

#include <functional>
#include <memory>

#include "platform/components/TypInfo.h"
#include "platform/runtime/Types.h"

class TComponent;
class TDataSet;
class TField;
class TCustomRichEdit;
class TMemoryStream;

enum TwwLocateMatchType : int { mtExactMatch, mtPartialMatchStart, mtPartialMatchAny };
KOVAR_ENUM(TwwLocateMatchType, mtExactMatch, mtPartialMatchStart, mtPartialMatchAny);

namespace LocateWarnings {
// "Field " + name + " not found."
String FieldNotFound(const String& FieldName);
}  // namespace LocateWarnings

// Searches from the first record (FromFirst) or after the current one for a record whose field
// matches Value. Found: the dataset stands on it and the answer is true. Not found: the
// dataset is back on the record it started from. A missing field warns and answers false.
// Lives in the foundation, beside FindFieldValue, not with the composite controls' dialogs: the
// foundation may not depend on the composite library and both use it. It seeks through the index
// where the index starts with the field, else scans an unfiltered engine-table dataset by reading
// the cursor's next records without moving the dataset (one resynchronisation on the hit);
// calculated and lookup fields, filtered datasets and datasets of other families are walked record
// by record, since their filters and values live in the dataset rather than in the cursor. Every
// miss, the index seek's included, gives the caller's record back, and the raw scan reads a
// date-time as its whole text, as the field shows it.
bool LocateFieldValue(bool FromFirst, TDataSet* DataSet, const String& FieldName, const String& Value,
                      TwwLocateMatchType MatchType, bool CaseSensitive);
// Whether Value matches SearchText (already upper-cased when not CaseSensitive; Value is
// upper-cased here then). An empty SearchText matches only an empty value, exactly.
bool MatchLocateText(const String& Value, const String& SearchText, TwwLocateMatchType MatchType, bool CaseSensitive);
// A field's raw engine value as text, by the field's type; empty for types without one.
String FieldBufferToText(TField* Field, const void* Buffer);
// A hidden rich edit that turns rich-text memos into their plain text, made on first use. A
// memo marked rich text in its dataset's settings is always read through it, any other when
// its value is rich text.
struct TwwPlainTextReader {
  TwwPlainTextReader(TComponent* owner, bool allValues);
  ~TwwPlainTextReader();
  TwwPlainTextReader(const TwwPlainTextReader&) = delete;
  TwwPlainTextReader& operator=(const TwwPlainTextReader&) = delete;
  String PlainText(const String& RichText);

  TComponent* Owner;
  bool AllValues;
  std::unique_ptr<TMemoryStream> Stream;
  TCustomRichEdit* RichEdit = nullptr;
};
// A memo's text (its plain text through Reader when given) matched as MatchLocateText does;
// an empty SearchText never matches.
bool MatchMemoText(TField* Field, const String& SearchText, TwwPlainTextReader* Reader, bool CaseSensitive,
                   TwwLocateMatchType MatchType);

// For tests: called once for each record the scan tests after the first.
void SetLocateScanProbeForTest(std::function<void()> Probe);
