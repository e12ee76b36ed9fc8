// The code toolbox's language lists.
#include "report/script/LangInfo.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/components/TypInfo.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/ControlStatements.h"
#include "report/script/ScriptTexts.h"
#include "report/script/SystemFunction.h"

namespace {

// A record kept in a string's object slot.
class TraLangInfoRecord : public TObject {
  KOVAR_CLASS(TraLangInfoRecord, TObject)
  TraLangInfoRecord() = default;
  TraLangInfoRec Info;
};

// A shorter or empty text comes back whole.
String Short(const String& text) { return text.substr(0, 255); }

// The function list keeps classes (as the registry hands them) and the reserved-word list token
// kinds in the object slots; they are never freed through it.
TClass ClassInSlot(TObject* slot) { return static_cast<TClass>(static_cast<const void*>(slot)); }
// The number itself becomes the pointer, so nothing is allocated and the slot must never be
// dereferenced. KindInSlot reverses the two casts.
TObject* SlotOf(TraTokenType kind) { return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(kind)); }
TraTokenType KindInSlot(TObject* slot) {
  return static_cast<TraTokenType>(reinterpret_cast<std::uintptr_t>(slot));
}

// Puts a line break between the lines and none after the last, so {"begin", "end;"} gives "begin",
// a break, "end;". The test is on the text so far, so an empty first line would add no break.
String Lines(std::initializer_list<const char*> lines) {
  String text;
  for (const char* line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// Name is also the key by which GetInfo finds the row again, so it must stay unique. A null
// ItemClass is allowed, and the help keyword has its own answer for it.
struct StatementEntry {
  const char* Name;
  const char* Declaration;
  String Template;
  TClass ItemClass;
};

// Built on the first call and kept, so the class references and templates are not needed during
// program start-up. The row order is the order in which the list shows the statements.
const std::vector<StatementEntry>& Statements() {
  static const std::vector<StatementEntry> entries = {
      {"if..then", "if <expression> then <statement>;", Lines({"if expression then", "  statement;"}),
       TraIfStatement::StaticClass()},
      {"if..then..else", "if <expression> then <statement> else <statement>;",
       Lines({"if expression then", "  statement", "else", "  statement;"}), TraIfStatement::StaticClass()},
      {"case..end", "case <expression> of <const>: <statement> end;",
       Lines({"case expression of", "  const: statement ", "  const: statement ", "end;"}),
       TraCaseStatement::StaticClass()},
      {"for loop", "for <variable> := <value> to <value> do <statement> ;",
       Lines({"for variable := minvalue to maxvalue do", "  begin", "    statement;", "    statement;", "  end;"}),
       TraForLoop::StaticClass()},
      {"while loop", "while <expression> do <statement> ;",
       Lines({"while expression do", "  begin", "    statement;", "    statement;", "  end;"}),
       TraWhileLoop::StaticClass()},
      {"repeat loop", "repeat <statement> until <expression> ;",
       Lines({"repeat", "  statement;", "  statement;", "until expression;"}), TraRepeatLoop::StaticClass()},
      {"begin..end", "begin <statement>; <statement>; end;", Lines({"begin", "  statement;", "  statement;", "end;"}),
       nullptr},
  };
  return entries;
}

}  // namespace

// ---- TraLangInfoList -------------------------------------------------------------------

TraLangInfoList::~TraLangInfoList() {
  // Frees the records made by AddInfo. A list with classes or token numbers in its slots must
  // arrive here already empty, or this loop would delete pointers that are not objects it owns.
  for (int i = 0; i < Count(); ++i) delete Objects(i);
  Clear();
}

// Copies the record out, so the caller's rec outlives the list. On false rec keeps what it held
// before.
bool TraLangInfoList::GetInfo(int index, TraLangInfoRec& rec) const {
  if (index < 0 || index >= Count()) return false;
  const auto* record = static_cast<const TraLangInfoRecord*>(Objects(index));
  if (!record) return false;
  rec = record->Info;
  return true;
}

// Mind the argument order: the template comes before the declaration and the name comes last. All
// are strings, so the compiler will not notice a swap. ItemClass and TokenType keep their
// defaults.
void TraLangInfoList::AddInfo(Byte category, const String& categoryText, const String& aTemplate,
                              const String& declaration, const String& name) {
  auto record = std::make_unique<TraLangInfoRecord>();
  record->Info.Category = category;
  record->Info.CategoryText = Short(categoryText);
  record->Info.Name = Short(name);
  record->Info.Declaration = Short(declaration);
  record->Info.Template = Short(aTemplate);
  // The pointer is released only after the list has taken the record, so an exception while adding
  // still frees it. The listed string is the shortened name, the same as in the record.
  AddObject(record->Info.Name, record.get());
  record.release();
}

// ---- functions -------------------------------------------------------------------------

TraFunctionInfoList::TraFunctionInfoList() {
  // The registry's names and class slots are copied into this list, so the temporary one can go at
  // the end of the constructor.
  TStringList registry;
  TraFunctionRegistry::GetFunctionList(&registry);
  for (int i = 0; i < registry.Count(); ++i) AddObject(registry[i], registry.Objects(i));
}

TraFunctionInfoList::~TraFunctionInfoList() { Clear(); }

// The texts come from the function class itself: an instance is made just to be asked for them,
// and is freed on every way out.
bool TraFunctionInfoList::GetInfo(int index, TraLangInfoRec& rec) const {
  if (index < 0 || index >= Count()) return false;
  const TClass aClass = ClassInSlot(Objects(index));
  if (!aClass || !aClass->CanCreate()) return false;
  std::unique_ptr<TObject> instance(aClass->NewInstance(nullptr));
  // A registered class that is not a system function is refused here, with rec still untouched.
  auto* function = dynamic_cast<TraSystemFunction*>(instance.get());
  if (!function) return false;
  function->BuildFromDeclaration(nullptr);
  // Cleared only once nothing can refuse the entry any more, so no field from an earlier call
  // shows through.
  rec = TraLangInfoRec();
  rec.Category = liFunction;
  rec.CategoryText = Short(function->GetCategory());
  rec.Name = Short(Strings(index));
  rec.Declaration = Short(function->GetDeclaration());
  rec.Template = Short(function->GetCallTemplate());
  rec.ItemClass = aClass;
  return true;
}

// ---- statements ------------------------------------------------------------------------

TraStatementInfoList::TraStatementInfoList() {
  // Only names are stored and the object slots stay empty; GetInfo goes back to the table for the
  // rest.
  for (const StatementEntry& entry : Statements()) Add(entry.Name);
}

TraStatementInfoList::~TraStatementInfoList() { Clear(); }

bool TraStatementInfoList::GetInfo(int index, TraLangInfoRec& rec) const {
  if (index < 0 || index >= Count()) return false;
  // Matches by the name at the index and not by the index itself, so the answer does not depend on
  // the list having the table's order. CategoryText stays empty for statements.
  for (const StatementEntry& entry : Statements()) {
    if (Strings(index) != entry.Name) continue;
    rec = TraLangInfoRec();
    rec.Category = liStatement;
    rec.Name = entry.Name;
    rec.Declaration = entry.Declaration;
    rec.Template = entry.Template;
    rec.ItemClass = entry.ItemClass;
    return true;
  }
  return false;
}

// ---- data types ------------------------------------------------------------------------

TraDataTypeInfoList::TraDataTypeInfoList() {
  const String boolean = ppLoadStr(363);
  // Here the loaded text serves as both group and listed name, while the template is the fixed
  // word "Boolean" that goes into the code. A lookup by name therefore has to use the loaded text.
  AddInfo(liDataType, boolean, "Boolean", "True, False", boolean);
  // For these types the name and the template are the same word, and the declaration is empty.
  const auto group = [this](const String& groupText, std::initializer_list<const char*> names) {
    for (const char* name : names) AddInfo(liDataType, groupText, name, String(), name);
  };
  group(ScriptTexts::kNumericGroup, {"Integer", "Single", "Double", "Extended", "Currency"});
  group(ScriptTexts::kCharacterGroup, {"String", "Char"});
  group(ppLoadStr(304), {"DateTime", "Date", "Time"});
  group(ScriptTexts::kOtherGroup, {"Variant", "Color"});
}

// ---- operators -------------------------------------------------------------------------

TraOperatorInfoList::TraOperatorInfoList() {
  using namespace ScriptTexts;
  // The first text is the one the data type list also uses, so Boolean operators and the Boolean
  // type carry the same group text.
  const String boolean = ppLoadStr(363), string = ppLoadStr(324);
  struct Entry {
    String Group;
    const char* Name;
    const char* Declaration;
    const char* Template;
  };
  // Some names occur more than once: "+" stands for addition, concatenation and sign. A lookup by
  // name gives the first row, so "+" answers with addition; the others are reached by index.
  const Entry entries[] = {
      {kAssignmentGroup, ":=", kAssignmentDeclaration, ":="},
      {boolean, "not", kNegation, "not"},
      {boolean, "and", kLogicalAnd, "and"},
      {boolean, "or", kLogicalOr, "or"},
      {boolean, "xor", kLogicalXor, "xor"},
      {kClassGroup, "as", kTypecast, "Object as ClassRef"},
      {kClassGroup, "is", kTypeCheck, "Object is ClassRef"},
      {kMathGroup, "+", kAddition, "+"},
      {kMathGroup, "-", kSubtraction, "-"},
      {kMathGroup, "*", kMultiplication, "*"},
      {kMathGroup, "/", kDivision, "/"},
      {kMathGroup, "div", kIntegerDivision, "div"},
      {kMathGroup, "mod", kRemainder, "mod"},
      {kRelationalGroup, "=", kEqual, "="},
      {kRelationalGroup, "<>", kNotEqual, "<>"},
      {kRelationalGroup, "<", kLessThan, "<"},
      {kRelationalGroup, ">", kGreaterThan, ">"},
      {kRelationalGroup, "<=", kLessOrEqual, "<="},
      {kRelationalGroup, ">=", kGreaterOrEqual, ">="},
      {string, "+", kConcatenation, "+"},
      {kUnaryGroup, "+", kSignIdentity, "+"},
      {kUnaryGroup, "-", kSignNegation, "-"},
  };
  // Template and name differ only for "as" and "is", whose templates show both operands.
  for (const Entry& e : entries) AddInfo(liOperator, e.Group, e.Template, e.Declaration, e.Name);
}

// ---- enumerated types ------------------------------------------------------------------

TraEnumTypeInfoList::TraEnumTypeInfoList() {
  const TStringList& types = ppEnumTypeList();
  for (int t = 0; t < types.Count(); ++t) {
    // The slot holds the type's information record, which belongs to the registry; it is only read
    // here.
    const auto* info = static_cast<const TTypeInfo*>(static_cast<const void*>(types.Objects(t)));
    if (!info) continue;
    // The group is the type's name, which tells apart equal value names from different types. A
    // lookup by name alone gives the first of them.
    for (const String& value : info->EnumNames) AddInfo(liEnumeratedType, types[t], value, String(), value);
  }
}

// ---- reserved words --------------------------------------------------------------------

TraReservedWordInfoList::TraReservedWordInfoList() {
  for (int i = 0; i < ReservedWordCount(); ++i) {
    TraTokenType kind = ttUnknown;
    const String word = ReservedWordAt(i, kind);
    AddObject(word, SlotOf(kind));
  }
  // Sorted once, after filling. Each token kind sits in its word's own slot, so word and kind
  // still belong together at any index.
  SetSorted(true);
}

TraReservedWordInfoList::~TraReservedWordInfoList() { Clear(); }

// A reserved word is its own template; group and declaration stay empty.
bool TraReservedWordInfoList::GetInfo(int index, TraLangInfoRec& rec) const {
  if (index < 0 || index >= Count()) return false;
  rec = TraLangInfoRec();
  rec.Category = liReservedWord;
  rec.Name = Strings(index);
  rec.Template = rec.Name;
  rec.TokenType = KindInSlot(Objects(index));
  return true;
}

// ---- lookups ---------------------------------------------------------------------------

String GetLangInfoTypeCaption(Byte category) {
  // The cases here and in CreateLangInfoList must be kept in step: a new category needs a line in
  // both, or it gets an empty caption or no list.
  switch (category) {
    case liFunction: return ppLoadStr(766);
    case liStatement: return ScriptTexts::kStatementCaption;
    case liDataType: return ppLoadStr(379);
    case liOperator: return ppLoadStr(802);
    case liEnumeratedType: return ScriptTexts::kEnumeratedTypeCaption;
    case liReservedWord: return ScriptTexts::kReservedWordCaption;
    default: return String();
  }
}

TraLangInfoList* CreateLangInfoList(Byte category) {
  switch (category) {
    case liFunction: return new TraFunctionInfoList();
    case liStatement: return new TraStatementInfoList();
    case liDataType: return new TraDataTypeInfoList();
    case liOperator: return new TraOperatorInfoList();
    case liEnumeratedType: return new TraEnumTypeInfoList();
    case liReservedWord: return new TraReservedWordInfoList();
    default: return nullptr;
  }
}

bool GetLangInfo(Byte category, const String& name, TraLangInfoRec& rec) {
  // The whole list is built for one lookup and freed on return, so a caller with many names does
  // better to keep a list of its own.
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(category));
  if (!list) return false;
  const int index = list->IndexOf(name);
  // A missing name gives -1 and stops before GetInfo. A name that is found can still give false,
  // as when a function's class cannot be created.
  return index >= 0 && list->GetInfo(index, rec);
}

// Needs a rec filled by GetInfo, since the keyword is built from its class or group. Entries that
// share one share the help page: both "if" statements give one keyword, and so do Integer and
// Currency through their group. Reserved words have none and get an empty string.
String GetLangInfoHelpKeyword(const TraLangInfoRec& rec) {
  switch (rec.Category) {
    case liFunction: return rec.ItemClass ? String(rec.ItemClass->ClassName()) + "_RSL_Function" : String();
    case liStatement:
      // The "begin..end" entry has no class, so its keyword becomes
      // "TraBeginEndBlock_RSL_Statement".
      return (rec.ItemClass ? String(rec.ItemClass->ClassName()) : String("TraBeginEndBlock")) + "_RSL_Statement";
    case liDataType: return rec.CategoryText + "_RSL_DataType";
    case liOperator: return rec.CategoryText + "_RSL_Operator";
    case liEnumeratedType: return rec.CategoryText + "_RSL_Type";
    default: return String();
  }
}
