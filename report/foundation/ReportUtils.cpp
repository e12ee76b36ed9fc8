// The report writer's helper routines.
#include "report/foundation/ReportUtils.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_set>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/UserNameIndex.h"

namespace {

// Turns class names, page ranges, report variables, published properties and number texts into the
// values the report code works with, mostly in free functions that keep nothing between calls. The
// exception is a pair of atomic thread counts, raised and lowered by matching calls and read by
// ppCanUseSharedPrinter. Number texts pass a check of their thousands separators before these are
// removed and the rest is parsed. The words in system variable texts come from ppLoadStr, so they
// follow the resource manager's current language.
constexpr int kMessageOf = 16;
constexpr int kMessagePage = 18;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Preview and print threads change these counts while others read them, so they are atomic and
// need no lock.
std::atomic<Integer> gPreviewThreads{0};
std::atomic<Integer> gBackgroundPrintThreads{0};

// Lowers the count but stops at zero. A failed exchange puts the fresh value into current, so the
// test against zero is repeated with it: when two threads lower a count of 1, one stores 0 and the
// other sees 0 and leaves it.
void Decrement(std::atomic<Integer>& counter) {
  Integer current = counter.load();
  while (current > 0 && !counter.compare_exchange_weak(current, current - 1)) {
  }
}

// A null result stands for a null object as well as for an absent property, so the getters and
// setters by name need just one test.
const TPropInfo* PropOf(TObject* object, const String& name) {
  return object ? GetPropInfo(object, name) : nullptr;
}

// base + the first n > 0 that no listed component of the component's class (or a descendant)
// holds as base<n>, passing over every candidate `taken` refuses. A set of the numbers in use
// keeps the search linear in the list.
String FirstFreeNumberedName(const String& base, TComponent* component, const std::vector<TComponent*>& list,
                             const std::function<bool(const String&)>& taken) {
  std::unordered_set<Int64> used;
  for (TComponent* c : list) {
    // The component itself is passed over, so the number it holds now counts as free. Without a
    // component there is no class to compare, and each listed component's name counts.
    if (!c || c == component || (component && !c->InheritsFrom(component->ClassType()))) continue;
    const String& other = c->Name();
    if (other.size() <= base.size() || other.compare(0, base.size(), base) != 0) continue;
    Int64 n = 0;
    // With the base Label, Label7 marks 7 as used, while Label0 and LabelX mark nothing.
    if (TryStrToInt64(other.substr(base.size()), n) && n > 0) used.insert(n);
  }
  // With 1, 2 and 4 in use the first candidate is base3; if that is refused, the next is base5.
  // The loop ends only when a candidate is accepted, so `taken` has to accept some number.
  for (Int64 n = 1;; ++n) {
    if (used.count(n)) continue;
    String candidate = base + IntToStr(n);
    if (!taken || !taken(candidate)) return candidate;
  }
}

}  // namespace

// ---- naming ----

String ppGetDefaultNameBase(const TObject* object) {
  if (!object) return String();
  const String name = object->ClassName();
  return name.size() > 1 ? name.substr(1) : String();
}

String ppGetDefaultUserNameBase(const TObject* object) {
  if (!object) return String();
  const String name = object->ClassName();
  // The length test keeps substr from starting beyond the end of a shorter name, which gives an
  // empty base.
  return name.size() > 3 ? name.substr(3) : String();
}

void ppUniqueComponentName(TComponent* owner, const String& base, TComponent* component, String& name) {
  name = ppUniqueComponentNameSkipping(owner, base, component, nullptr);
}

String ppUniqueComponentNameSkipping(TComponent* owner, const String& base, TComponent* component,
                                     const std::function<bool(const String&)>& taken) {
  // Without an owner there are no sibling names to clash with, so the base goes back without a
  // number and `taken` is not asked.
  if (!owner) return base;
  // With a component, the owner's index moves n on before each candidate is built; without one,
  // the candidates are simply 1, 2, 3 and so on, and `taken` alone decides. A refused candidate
  // raises n by one before the next lookup.
  for (Int64 n = 1;; ++n) {
    // The owner's index holds the numbers of its components' names.
    if (component) n = ppFirstFreeComponentNumber(owner, base, component, n);
    String candidate = base + IntToStr(n);
    if (!taken || !taken(candidate)) return candidate;
  }
}

// Looks at the names in the given list instead of the owner's index. The result carries a number
// in every case: an empty list gives base1.
void ppUniqueNameInList(const String& base, TComponent* component, const std::vector<TComponent*>& list,
                        String& name) {
  name = FirstFreeNumberedName(base, component, list, nullptr);
}

Integer ppFirstFreeNumber(TStrings& list) {
  // Numbers are compared as numbers and repeats count once, so the answer is never a number
  // already in use.
  std::vector<Integer> numbers;
  numbers.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    Integer n = 0;
    // The entries are padded with blanks on the left, hence the Trim. Texts that are no number are
    // passed over.
    if (TryStrToInt(Trim(list[i]), n)) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  // The sorted numbers are compared with the run 1, 2, 3: for 1, 2, 4 the 4 meets an expected 3,
  // which is the answer. Without a gap the answer is one more than the largest number, and an
  // empty list gives 1.
  Integer expected = 1;
  for (Integer n : numbers) {
    // Zero and negative numbers lie before the run and must not move it on.
    if (n < 1) continue;
    if (n != expected) return expected;
    ++expected;
  }
  return expected;
}

// Drops everything before the first ASCII letter, then turns each run of other characters into one
// underscore: "2nd Page - Total" becomes "nd_Page_Total". A text without an ASCII letter gives an
// empty string.
String ppTextToIdentifier(const String& text) {
  std::size_t start = 0;
  while (start < text.size() && !IsAsciiLetter(text[start])) ++start;
  String result;
  result.reserve(text.size() - start);
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (IsAsciiLetter(c) || IsDigit(c)) {
      result += c;
    } else if (result.empty() || result.back() != '_') {
      result += '_';
    }
  }
  return result;
}

String ppCapitalizeWords(const String& text) {
  String result = LowerCase(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    // A word starts after a blank or an underscore, not after other signs: "ORDER no_list" becomes
    // "Order No_List", but "re-print" becomes "Re-print".
    if (i == 0 || result[i - 1] == ' ' || result[i - 1] == '_') result[i] = UpperCase(String(1, result[i]))[0];
  }
  return result;
}

// ---- pages and system variables ----

void ppTextToPageList(const String& text, TStrings& list, bool trim, Integer maxPage) {
  list.Clear();
  std::vector<Integer> pages;
  String digits;
  bool haveStart = false;
  bool rangeOpen = false;
  Integer start = 0;
  // Takes the collected digits as a page. If a range is open, it also adds the pages strictly
  // between the range's two ends, which are themselves listed as typed: "2-5" adds 2, then 5, then
  // 3 and 4. A backward range such as "5-2" fills nothing and lists just 5 and 2.
  auto endNumber = [&] {
    const Integer n = StrToInt(digits);
    digits.clear();
    pages.push_back(n);
    if (rangeOpen) {
      // The limit holds for the filled pages alone, so a very large typed end costs one entry
      // instead of millions.
      const Integer last = std::min(n - 1, maxPage);
      for (Integer page = start + 1; page <= last; ++page) pages.push_back(page);
      // The end of a range cannot start another one: "1-3-5" gives 1, 2, 3 and 5.
      haveStart = false;
      rangeOpen = false;
    } else {
      start = n;
      haveStart = true;
    }
  };
  for (char c : text) {
    if (IsDigit(c)) {
      digits += c;
      continue;
    }
    // Any character that is no digit ends a number, and blanks leave an open range open, so "1 -
    // 3" reads like "1-3".
    if (!digits.empty()) endNumber();
    // A hyphen before the first number has no start to work from and is ignored: "-4" lists page
    // 4.
    if (c == '-' && haveStart) rangeOpen = true;
  }
  // The last number has no character after it to end it, so it is taken here.
  if (!digits.empty()) endNumber();
  // Typed ends were added before the pages between them, and ranges may overlap, so "3,1-4" needs
  // both steps to become 1, 2, 3, 4. Sorting happens on numbers, before they become text.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  list.BeginUpdate();
  for (Integer page : pages) {
    // Right-aligned in eight places, pages of up to eight digits sort as text in the same order as
    // by number; trimmed entries lose that.
    const String entry = Format("%8d", page);
    list.Add(trim ? TrimLeft(entry) : entry);
  }
  list.EndUpdate();
}

void ppMakeSystemVarText(TppVarType varType, Integer pageNo, Integer pageCount, TDateTime printDateTime,
                         bool withPageInfo, String& text) {
  // Without page information the caller's values are replaced, so the text reads as page 1 of 1,
  // printed now.
  if (!withPageInfo) {
    pageNo = 1;
    pageCount = 1;
    printDateTime = Now();
  }
  // For page 3 of 12 this is the 3, the translated word and the 12; vtPageSetDesc puts the
  // translated page word in front of it.
  const String pageSet = IntToStr(pageNo) + " " + ppLoadStr(kMessageOf) + " " + IntToStr(pageCount);
  switch (varType) {
    case vtDate: text = DateToStr(Date()); break;
    case vtDateTime: text = DateTimeToStr(Now()); break;
    // No document name is passed in, so the caller's text stays as it was.
    case vtDocumentName: break;
    case vtPrintDateTime: text = DateTimeToStr(printDateTime); break;
    case vtPageCount: text = IntToStr(pageCount); break;
    case vtPageSet: text = pageSet; break;
    case vtPageSetDesc: text = ppLoadStr(kMessagePage) + " " + pageSet; break;
    case vtPageNo: text = IntToStr(pageNo); break;
    case vtPageNoDesc: text = ppLoadStr(kMessagePage) + " " + IntToStr(pageNo); break;
    case vtTime: text = TimeToStr(Time()); break;
  }
}

void ppSystemVarText(TppVarType varType, Integer pageNo, Integer pageCount, TDateTime printDateTime,
                     bool withPageInfo, String& text) {
  ppMakeSystemVarText(varType, pageNo, pageCount, printDateTime, withPageInfo, text);
}

TppVarType ppCalcTypeToVarType(TppCalcType calcType) {
  switch (calcType) {
    case ctDate: return vtDate;
    case ctDateTime: return vtDateTime;
    case ctPrintDateTime: return vtPrintDateTime;
    case ctPageCount: return vtPageCount;
    case ctPageSet: return vtPageSet;
    case ctPageSetDesc: return vtPageSetDesc;
    case ctPageNo: return vtPageNo;
    case ctPageNoDesc: return vtPageNoDesc;
    case ctTime: return vtTime;
    // ctCustom has no counterpart among the variable types and falls back to the date, as does a
    // value outside the enumeration.
    case ctCustom: return vtDate;
  }
  return vtDate;
}

// The ids do not follow the order of the enumeration, so each is written out. A value outside the
// enumeration gives 0.
Integer ppVarEventTypeToEventId(TppVarEventType eventType) {
  switch (eventType) {
    case veTraversal: return 35;
    case veDataPipelineTraversal: return 39;
    case vePageStart: return 21;
    case vePageEnd: return 17;
    case veColumnStart: return 19;
    case veColumnEnd: return 15;
    case veReportStart: return 13;
    case veReportEnd: return 14;
    case veGroupStart: return 28;
    case veGroupEnd: return 27;
    case veGroupBeforeHeader: return 29;
    case veGroupBeforeFooter: return 30;
  }
  return 0;
}

// ---- published properties ----

bool ppPropertyExists(TObject* object, const String& name) { return PropOf(object, name) != nullptr; }

// An answer of 0 may be the property's value or mean that there is no such property;
// ppPropertyExists tells the two apart.
Int64 ppGetOrdProp(TObject* object, const String& name) {
  const TPropInfo* prop = PropOf(object, name);
  return prop ? GetOrdProp(object, prop) : 0;
}

void ppSetOrdProp(TObject* object, const String& name, Int64 value) {
  if (const TPropInfo* prop = PropOf(object, name)) SetOrdProp(object, prop, value);
}

String ppGetStrProp(TObject* object, const String& name) {
  const TPropInfo* prop = PropOf(object, name);
  return prop ? GetStrProp(object, prop) : String();
}

void ppSetStrProp(TObject* object, const String& name, const String& value) {
  if (const TPropInfo* prop = PropOf(object, name)) SetStrProp(object, prop, value);
}

void ppSetMethodProp(TObject* object, const String& name, const TMethod& method) {
  if (const TPropInfo* prop = PropOf(object, name)) SetMethodProp(object, prop, method);
}

TMethod ppGetMethodByName(TObject* object, const String& methodName) {
  return object ? MethodByName(object, methodName) : TMethod();
}

String ppGetEnumName(const TTypeInfo* typeInfo, Integer value) {
  return typeInfo ? GetEnumName(typeInfo, value) : String();
}

void ppGetEnumNames(const TTypeInfo* typeInfo, TStrings& list) {
  // Cleared before the type is tested, so a null type leaves an empty list and not the old
  // entries.
  list.Clear();
  if (!typeInfo) return;
  for (const String& name : typeInfo->EnumNames) list.Add(name);
}

Byte ppGetEnumValue(const TTypeInfo* typeInfo, const String& name) {
  if (!typeInfo) return 255;
  const Int64 value = GetEnumValue(typeInfo, name);
  // 255 is the mark for no value, so 254 is the highest ordinal that can be reported. A negative
  // answer or anything from 255 up becomes 255.
  return value < 0 || value > 254 ? 255 : static_cast<Byte>(value);
}

// ---- texts and values ----

bool ppSameText(const String& a, const String& b) { return AnsiSameText(a, b); }

int ppCompareVariants(const Variant& a, const Variant& b) {
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  // This path needs the same string type on both sides; a varString against a varOleStr goes on to
  // VarCompareValue.
  if (ta == tb && (ta == varString || ta == varOleStr)) {
    const int c = AnsiCompareText(a.AsString(), b.AsString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Nulls are settled first, so VarCompareValue gets none: null against 5 gives -1, 5 against null
  // gives 1, and two nulls give 0.
  if (a.IsNull() || b.IsNull()) return a.IsNull() ? (b.IsNull() ? 0 : -1) : 1;
  switch (VarCompareValue(a, b)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    // Every relation but less and greater ends here, so 0 means that no order was found, not that
    // the values are strictly equal.
    default: return 0;
  }
}

void ppStripOffTableName(const String& name, String& table, String& other, bool& isExtension) {
  if (!name.empty() && name[0] == '"')
    throw EDataError("ppStripOffTableName: TableName (" + name + ") should not be enquoted.");
  // The split is at the first dot, and the part after it decides the meaning: "customer.db" gives
  // table "customer" and other "db", while "sales.customer" gives table "customer" and other
  // "sales". The extension is compared in upper case but returned as it was written.
  const std::size_t dot = name.find('.');
  if (dot == String::npos) {
    table = name;
    other.clear();
    isExtension = false;
    return;
  }
  const String before = name.substr(0, dot);
  const String after = name.substr(dot + 1);
  const String ext = UpperCase(after);
  isExtension = ext == "DB" || ext == "DBF" || ext == "MDB" || ext == "DAT";
  table = isExtension ? before : after;
  other = isExtension ? after : before;
}

String ppRemoveDoubleQuotes(const String& text) {
  // Text that does not start with a quote gives an empty string, not the text itself.
  if (text.empty() || text[0] != '"') return String();
  const char* p = text.c_str();
  return AnsiExtractQuotedStr(p, '"');
}

// Entries are kept as they stand, blanks included. An empty entry between commas is kept but one
// after a last comma is not: "a,,b" gives three entries, "a," gives one, and an empty text gives
// none.
void ppParseCommaList(const String& text, TStrings& list) {
  list.Clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == String::npos) {
      if (start < text.size()) list.Add(text.substr(start));
      break;
    }
    list.Add(text.substr(start, comma - start));
    start = comma + 1;
  }
}

String ppRemoveChar(char c, const String& text) {
  String result;
  result.reserve(text.size());
  for (char x : text)
    if (x != c) result += x;
  return result;
}

String ppExtractPath(const String& fileName) {
  const std::size_t slash = fileName.rfind('\\');
  // The backslash stays at the end of the result, so a file name can be appended directly.
  return slash == String::npos ? String() : fileName.substr(0, slash + 1);
}

bool ppThousandSeparatorsInPlace(const String& text) {
  const TFormatSettings& locale = FormatSettings();
  const char separator = locale.ThousandSeparator;
  // With no separator in the locale, or none in the text, there is nothing that could be
  // misplaced.
  if (separator == '\0' || text.find(separator) == String::npos) return true;
  // The integer part runs from its first digit to the decimal separator or the exponent; a
  // separator anywhere else, or one that leaves a group other than three digits after it, is
  // no thousands separator ("1,5" is not fifteen), nor is one after a first group that starts
  // with a zero ("0,123" is not 123).
  const std::size_t begin = text.find_first_of("0123456789");
  // A separator needs digits before it, so one ahead of the first digit, or in a text without
  // digits, fails.
  if (begin == String::npos || text.find(separator) < begin) return false;
  std::size_t end = begin;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == separator)) ++end;
  if (text.find(separator, end) != String::npos) return false;
  std::size_t group = 0;
  bool first = true;
  // Runs one step past the integer part so that its last group is checked too. With a comma as
  // separator, "12,345" closes groups of 2 and 3 and passes, while "12,34" fails on its last group
  // of 2.
  for (std::size_t i = begin; i <= end; ++i) {
    if (i < end && text[i] != separator) {
      ++group;
      continue;
    }
    if (first ? group == 0 || group > 3 || text[begin] == '0' : group != 3) return false;
    first = false;
    group = 0;
  }
  return true;
}

void ppFormatNumberText(const String& text, const String& format, String& result) {
  const TFormatSettings& locale = FormatSettings();
  if (!ppThousandSeparatorsInPlace(text)) {
    result.clear();
    return;
  }
  // Removal has to follow the check above, since "1,5" without its comma would read as 15.
  const String plain = ppRemoveChar(locale.ThousandSeparator, text);
  Extended value = 0;
  if (!TryStrToFloat(plain, value, locale)) {
    result.clear();
    return;
  }
  if (!format.empty()) {
    result = FormatFloat(format, value, locale);
    return;
  }
  // Without a format, the typed number of decimals becomes the upper limit, and the # places drop
  // trailing zeros: with a comma for thousands, "1,234.50" becomes "1234.50", gets the pattern
  // "0.##" and ends as "1234.5".
  const std::size_t point = plain.find(locale.DecimalSeparator);
  const std::size_t decimals = point == String::npos ? 0 : plain.size() - point - 1;
  const String pattern = decimals == 0 ? String("0") : "0." + String(decimals, '#');
  // A copy of the settings is changed, not the shared ones. The result has a point even where the
  // locale uses a comma, whereas a text made with the caller's format above keeps the locale's
  // separators.
  TFormatSettings dotted = locale;
  dotted.DecimalSeparator = '.';
  result = FormatFloat(pattern, value, dotted);
}

void ppLocalizeDecimalPoints(TStrings& strings) {
  const char separator = FormatSettings().DecimalSeparator;
  for (int i = 0; i < strings.Count(); ++i) {
    String entry = strings[i];
    // Just the first point of an entry is replaced, and entries without one are not written back.
    const std::size_t point = entry.find('.');
    if (point == String::npos) continue;
    entry[point] = separator;
    strings.SetStrings(i, entry);
  }
}

TDateTime ppStrToDateTime(const String& text) { return StrToDateTime(text); }

void ppPadText(const String& text, Integer length, TppTextAlignment alignment, String& result) {
  const Integer size = static_cast<Integer>(text.size());
  // A negative length counts as zero, which keeps the cast below in range and cuts the text to
  // nothing.
  if (length < 0) length = 0;
  if (size == length) {
    result = text;
  } else if (size > length) {
    // A longer text loses its right end whatever the alignment is.
    result = text.substr(0, static_cast<std::size_t>(length));
  } else {
    const std::size_t n = static_cast<std::size_t>(length - size);
    switch (alignment) {
      case taLeftJustified: result = text + String(n, ' '); break;
      case taRightJustified: result = String(n, ' ') + text; break;
      // An odd blank goes to the right: "abc" in 8 places has 5 to spare, 2 before it and 3 after.
      case taCentered: result = String(n / 2, ' ') + text + String(n - n / 2, ' '); break;
      case taFullJustified: break;
    }
  }
}

// The result starts out empty here, so a short text with taFullJustified comes back empty.
String ppPadText(const String& text, Integer length, TppTextAlignment alignment) {
  String result;
  ppPadText(text, length, alignment, result);
  return result;
}

void ppStringsToStream(TStrings* strings, TMemoryStream* stream) {
  if (!strings || !stream) return;
  String content;
  // Each string gets a line break after it, the last one included.
  for (int i = 0; i < strings->Count(); ++i) content += strings->Strings(i) + "\r\n";
  stream->Clear();
  if (!content.empty()) stream->Write(content.data(), static_cast<Integer>(content.size()));
  // Back to the start, so that the caller can read the stream at once.
  stream->SetPosition(0);
}

// ---- files ----

String ppGetTempPath() { return GetTempPath(); }

String ppGetTempFileName(const String& directory, const String& prefix) { return GetTempFileName(directory, prefix); }

String ppGetIDERootDir() {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly("\\Software\\Kovar\\ReportDesigner\\5.0")) return String();
  return registry.ValueExists("RootDir") ? registry.ReadString("RootDir") : String();
}

// ---- threads ----

void ppIncPreviewThreadCount() { ++gPreviewThreads; }
void ppDecPreviewThreadCount() { Decrement(gPreviewThreads); }
void ppIncBackgroundPrintThreadCount() { ++gBackgroundPrintThreads; }
void ppDecBackgroundPrintThreadCount() { Decrement(gBackgroundPrintThreads); }
// The count is a snapshot that other threads may change before the caller uses it.
Integer ppPreviewThreadCount() { return gPreviewThreads.load(); }
Integer ppBackgroundPrintThreadCount() { return gBackgroundPrintThreads.load(); }

// Reserves nothing: the answer holds for the moment of the call, and one running preview or print
// thread makes it true for callers on every thread.
bool ppCanUseSharedPrinter() {
  return gPreviewThreads.load() > 0 || gBackgroundPrintThreads.load() > 0 || IsMainThread();
}
