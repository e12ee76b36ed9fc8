// The dataset framework's enumerations, record-buffer types and event signatures, shared by
// datasets, fields, data sources and data links.
#pragma once

#include "platform/components/Alignment.h"
#include "platform/components/Events.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/Types.h"

class TDataSet;
class TField;
class TDataSource;
class EDatabaseError;

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

// States in which field values may be written.
constexpr bool IsEditMode(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }
constexpr bool IsWriteMode(TDataSetState s) {
  return IsEditMode(s) || s == dsCalcFields || s == dsFilter || s == dsNewValue || s == dsInternalCalc;
}

enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
  deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl,
  deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};

KOVAR_ENUM_TYPE(TFieldType,
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid)

// The type name as the class library spells it ("String", "Integer", ...), for messages.
const char* FieldTypeName(TFieldType type);

KOVAR_ENUM_TYPE(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

// How a provider uses a field when it writes changes back: in the changed values, in the
// condition that finds the row, as part of the key, or not shown at all.
KOVAR_ENUM_TYPE(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden)
using TProviderFlags = TSet<TProviderFlag>;

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Resync options: a set of two flags.
enum TResyncModeFlag : unsigned { rmExact = 1, rmCenter = 2 };
using TResyncMode = unsigned;

// Locate options: a set of two flags.
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// A record buffer is a block of bytes the dataset descendant lays out as it likes.
using TRecordBuffer = Byte*;

// A bookmark is the descendant's bookmark bytes held in a String; empty means none.
using TBookmark = String;
using TBookmarkStr = String;

using TDataSetNotifyEvent = TMethodRef<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TMethodRef<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TMethodRef<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = TMethodRef<void(TField* Sender)>;
using TFieldGetTextEvent = TMethodRef<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = TMethodRef<void(TField* Sender, const String& Text)>;
using TDataChangeEvent = TMethodRef<void(TObject* Sender, TField* Field)>;
