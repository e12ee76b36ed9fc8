// The report writer's free helper routines: component naming, page-range texts, system
// variable texts, published properties by name, small text routines, temporary files and the
// thread counters that decide whether the shared printer may be used.
#pragma once
#include <functional>
#include <vector>

#include "platform/components/Component.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/ReportTypes.h"

// ---- naming ----
// The class name without its first character: TppLabel gives "ppLabel".
String ppGetDefaultNameBase(const TObject* object);
// The class name without its first three characters: TppLabel gives "Label".
String ppGetDefaultUserNameBase(const TObject* object);
// Base alone without owner; else base + the first free number among the owner's other
// components of the component's class or a descendant.
void ppUniqueComponentName(TComponent* owner, const String& base, TComponent* component, String& name);
// The same, also passing over every numbered candidate that `taken` refuses (a name in use
// elsewhere); a null `taken` refuses none.
String ppUniqueComponentNameSkipping(TComponent* owner, const String& base, TComponent* component,
                                     const std::function<bool(const String&)>& taken);
void ppUniqueNameInList(const String& base, TComponent* component, const std::vector<TComponent*>& list,
                        String& name);
// The list holds Format("%8d") texts; the first number from 1 up that is missing.
Integer ppFirstFreeNumber(TStrings& list);
String ppTextToIdentifier(const String& text);
String ppCapitalizeWords(const String& text);

// ---- pages and system variables ----
// Ranges are filled up to this page unless the caller gives the document's page count.
constexpr Integer ppMaxPageListPage = 100000;
// The pages of a page-range text ("1-3,5") as sorted Format("%8d") texts, left-trimmed when
// asked. Range fills stop at maxPage (the numbers typed are always listed); a number too
// large for 32 bits raises EConvertError.
void ppTextToPageList(const String& text, TStrings& list, bool trim, Integer maxPage = ppMaxPageListPage);
void ppMakeSystemVarText(TppVarType varType, Integer pageNo, Integer pageCount, TDateTime printDateTime,
                         bool withPageInfo, String& text);
void ppSystemVarText(TppVarType varType, Integer pageNo, Integer pageCount, TDateTime printDateTime,
                     bool withPageInfo, String& text);
TppVarType ppCalcTypeToVarType(TppCalcType calcType);
Integer ppVarEventTypeToEventId(TppVarEventType eventType);

// ---- published properties by name (neutral answers for nil objects and absent names) ----
bool ppPropertyExists(TObject* object, const String& name);
Int64 ppGetOrdProp(TObject* object, const String& name);
void ppSetOrdProp(TObject* object, const String& name, Int64 value);
String ppGetStrProp(TObject* object, const String& name);
void ppSetStrProp(TObject* object, const String& name, const String& value);
void ppSetMethodProp(TObject* object, const String& name, const TMethod& method);
// The object's published method of that name bound to the object; unassigned when none.
TMethod ppGetMethodByName(TObject* object, const String& methodName);
String ppGetEnumName(const TTypeInfo* typeInfo, Integer value);
void ppGetEnumNames(const TTypeInfo* typeInfo, TStrings& list);
// The ordinal of a value name, ignoring case; 255 when the type has no such value.
Byte ppGetEnumValue(const TTypeInfo* typeInfo, const String& name);

// ---- texts and values ----
bool ppSameText(const String& a, const String& b);
// -1, 0 or 1. Two strings by text order ignoring case; a null sorts before any value.
int ppCompareVariants(const Variant& a, const Variant& b);
// Splits "owner.table" or "table.ext"; EDataError for a quoted name.
void ppStripOffTableName(const String& name, String& table, String& other, bool& isExtension);
String ppRemoveDoubleQuotes(const String& text);
void ppParseCommaList(const String& text, TStrings& list);
String ppRemoveChar(char c, const String& text);
String ppExtractPath(const String& fileName);
// The number text with the decimal point and without thousands separators (or in the format);
// empty for no number, or one whose thousands separators stand in no thousands place.
void ppFormatNumberText(const String& text, const String& format, String& result);
// Whether every thousands separator of the text stands between the integer part's groups of three.
bool ppThousandSeparatorsInPlace(const String& text);
void ppLocalizeDecimalPoints(TStrings& strings);
TDateTime ppStrToDateTime(const String& text);
// Pads or cuts to length. taFullJustified leaves the result as it was.
void ppPadText(const String& text, Integer length, TppTextAlignment alignment, String& result);
String ppPadText(const String& text, Integer length, TppTextAlignment alignment);
void ppStringsToStream(TStrings* strings, class TMemoryStream* stream);

// ---- files ----
String ppGetTempPath();
String ppGetTempFileName(const String& directory, const String& prefix);
// The development environment's root folder, read-only from the registry; empty when unset.
String ppGetIDERootDir();

// ---- threads ----
void ppIncPreviewThreadCount();
void ppDecPreviewThreadCount();
void ppIncBackgroundPrintThreadCount();
void ppDecBackgroundPrintThreadCount();
Integer ppPreviewThreadCount();
Integer ppBackgroundPrintThreadCount();
// True when a preview or background print thread runs or the caller is the main thread.
bool ppCanUseSharedPrinter();
