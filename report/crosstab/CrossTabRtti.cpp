// Names are found without case; anything the crosstab does not know goes to the stretchable's
// description.
#include "report/crosstab/CrossTabRtti.h"

#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Strings.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabEvents.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ScriptParams.h"

namespace {

// The names GetPropRec describes as read-only integers. GetPropValue and the refusal loop in
// SetPropValue spell out the same five names themselves, so a new count has to be added in all
// three places.
const char* const kCounts[] = {"ColumnDefCount", "RowDefCount", "ValueDefCount", "ColumnGrandTotalCount",
                               "RowGrandTotalCount"};

// An indexed list a script can read: its name and the class of its entries. The class is held as a
// function, so StaticClass runs when the list is looked up and not while the table is being
// initialised.
struct ListFunction {
  const char* name;
  TClass (*resultClass)();
};

// GetPropRec, GetParams and CallMethod all find a list through this table. CallMethod also has a
// branch per name, and its last branch takes whatever the earlier ones did not match, so a new
// entry here needs its own branch there or it would answer with row grand totals.
const ListFunction kLists[] = {
    {"ColumnDefs", [] { return TppColumnDef::StaticClass(); }},
    {"RowDefs", [] { return TppRowDef::StaticClass(); }},
    {"ValueDefs", [] { return TppValueDef::StaticClass(); }},
    {"ColumnGrandTotals", [] { return TppGrandTotal::StaticClass(); }},
    {"RowGrandTotals", [] { return TppGrandTotal::StaticClass(); }},
};

// Scripts index the definition and total lists like any list: past its end is the list index
// error, which stops the script, never a nil that a later line would use.
TObject* ListEntry(TObject* entry, int count, Integer index) {
  // With a count of 3 the indexes 0 to 2 pass, while 3 and -1 raise the error. The entry is an
  // argument, so the caller has already fetched it with the unchecked index by the time this test
  // runs; the crosstab's own lists answer null for such an index.
  if (index < 0 || index >= count) TList::Error("List index out of bounds (%d)", index);
  return entry;
}

// Null tells the caller that the name is no list, which is its cue to pass the name on to the
// inherited description. Otherwise the result points into the static table, so nobody frees it.
const ListFunction* FindList(const String& name) {
  for (const ListFunction& list : kLists)
    if (SameText(name, list.name)) return &list;
  return nullptr;
}

}  // namespace

// The component class this description stands for; the object passed to the methods below is cast
// to the same class before it is used.
TClass TraTppCrossTabRTTI::RefClass() const { return TppCrossTab::StaticClass(); }

// Fills the record for a name and returns true, or leaves the answer to the inherited description.
// Whatever is marked read-only here must also be refused by SetPropValue, and each property's type
// here must match what GetPropValue writes through its untyped pointer.
bool TraTppCrossTabRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const TppCrossTabEvent* event = ppFindCrossTabEvent(name)) {
    // The flag says whether the event has parameters, the same meaning it has for MethodToRec
    // further down. Events are tried first, so an event's name would win over a property of the
    // same name.
    EventToRec(event->Name, event->Id, !event->Params.empty(), rec);
    return true;
  }
  for (const char* count : kCounts)
    if (SameText(name, count)) {
      // Passes the table's spelling and not the script's, so a script that writes columndefcount
      // still gets a record for ColumnDefCount.
      PropToRec(count, daInteger, true, rec);
      return true;
    }
  if (const ListFunction* list = FindList(name)) ClassFunctionToRec(list->name, list->resultClass(), rec);
  else if (SameText(name, "Calculating")) PropToRec("Calculating", daBoolean, true, rec);
  else if (SameText(name, "Modified")) PropToRec("Modified", daBoolean, true, rec);
  else if (SameText(name, "Matrix")) ClassPropToRec("Matrix", TppMatrix::StaticClass(), true, rec);
  else if (SameText(name, "Draw")) PropToRec("Draw", daBoolean, false, rec);
  else if (SameText(name, "GridLines")) PropToRec("GridLines", daBoolean, false, rec);
  else if (SameText(name, "Pagination")) EnumPropToRec("Pagination", "TppCrossTabPaginationType", false, rec);
  else if (SameText(name, "Style")) PropToRec("Style", daString, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Gives the signature that CallMethod relies on. For a list it is Index at position 0 and Result
// at position 1; CallMethod reads and writes those positions by number, so the order of the two
// AddParam calls matters.
std::unique_ptr<TraParamList> TraTppCrossTabRTTI::GetParams(const String& name) const {
  if (const TppCrossTabEvent* event = ppFindCrossTabEvent(name)) return ppCrossTabEventParams(*event);
  const ListFunction* list = FindList(name);
  if (!list) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Index", daInteger, nullptr, String(), false, false);
  params->AddParam("Result", daClass, list->resultClass(), String(), false, false);
  return params;
}

// Runs the five list functions. Any other name, event names included, or an object that is no
// crosstab goes to the inherited description.
bool TraTppCrossTabRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  const ListFunction* list = FindList(name);
  if (!crossTab || !list) return inherited::CallMethod(object, name, params, get);
  // Both the index and the result slot must be there before anything is read. A short or absent
  // list returns false and leaves the crosstab untouched.
  if (!params || params->Count() < 2) return false;
  Integer index = 0;
  params->ReadParamValue(0, &index);
  TObject* result = nullptr;
  // Held in a TObject pointer because the parameter is written from the address of this variable:
  // whatever the list, the same pointer type is stored. An index outside the list leaves through
  // the error in ListEntry, so the write below is then not reached.
  if (SameText(list->name, "ColumnDefs")) result = ListEntry(crossTab->ColumnDefs(index), crossTab->ColumnDefCount(), index);
  else if (SameText(list->name, "RowDefs")) result = ListEntry(crossTab->RowDefs(index), crossTab->RowDefCount(), index);
  else if (SameText(list->name, "ValueDefs")) result = ListEntry(crossTab->ValueDefs(index), crossTab->ValueDefCount(), index);
  else if (SameText(list->name, "ColumnGrandTotals"))
    result = ListEntry(crossTab->ColumnGrandTotals(index), crossTab->ColumnGrandTotalCount(), index);
  else result = ListEntry(crossTab->RowGrandTotals(index), crossTab->RowGrandTotalCount(), index);
  params->WriteParamValue(1, &result);
  return true;
}

// Copies a property into the caller's storage. The pointer carries no type, so the caller must
// supply storage of the type GetPropRec gave: an Integer for a count, one Byte for Pagination, a
// constructed String for Style and an object pointer for Matrix.
bool TraTppCrossTabRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  if (!crossTab || !value) return inherited::GetPropValue(object, name, value);
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "ColumnDefCount")) integer(crossTab->ColumnDefCount());
  else if (SameText(name, "RowDefCount")) integer(crossTab->RowDefCount());
  else if (SameText(name, "ValueDefCount")) integer(crossTab->ValueDefCount());
  else if (SameText(name, "ColumnGrandTotalCount")) integer(crossTab->ColumnGrandTotalCount());
  else if (SameText(name, "RowGrandTotalCount")) integer(crossTab->RowGrandTotalCount());
  else if (SameText(name, "Calculating")) ppWriteScriptBoolean(value, crossTab->Calculating());
  else if (SameText(name, "Modified")) ppWriteScriptBoolean(value, crossTab->Modified());
  else if (SameText(name, "Draw")) ppWriteScriptBoolean(value, crossTab->Draw());
  else if (SameText(name, "GridLines")) ppWriteScriptBoolean(value, crossTab->GridLines());
  else if (SameText(name, "Matrix")) *static_cast<TObject**>(value) = crossTab->Matrix();
  else if (SameText(name, "Pagination")) *static_cast<Byte*>(value) = static_cast<Byte>(crossTab->Pagination());
  else if (SameText(name, "Style")) *static_cast<String*>(value) = crossTab->Style();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Writes the four settable properties: Draw, GridLines, Pagination and Style. False means the
// value was refused, and the crosstab keeps what it had.
bool TraTppCrossTabRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  if (!crossTab || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Draw")) crossTab->SetDraw(ppReadScriptBoolean(value));
  else if (SameText(name, "GridLines")) crossTab->SetGridLines(ppReadScriptBoolean(value));
  else if (SameText(name, "Pagination")) {
    const Byte ordinal = *static_cast<const Byte*>(value);
    // Checked before the cast, so no number above the enumeration's ctptDownThenAcross reaches the
    // setter. Byte is unsigned, so there is no lower bound to test.
    if (ordinal > ctptDownThenAcross) return false;
    crossTab->SetPagination(static_cast<TppCrossTabPaginationType>(ordinal));
  } else if (SameText(name, "Style")) {
    crossTab->SetStyle(*static_cast<const String*>(value));
  } else {
    // The read-only names are answered here and refused for writing.
    for (const char* readOnly : {"Calculating", "Modified", "Matrix", "ColumnDefCount", "RowDefCount", "ValueDefCount",
                                 "ColumnGrandTotalCount", "RowGrandTotalCount"})
      if (SameText(name, readOnly)) return false;
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- elements ---------------------------------------------------------------------------

namespace {

// The names go after the inherited ones, in this order, also those the class's published
// properties already put among the inherited.
void AddNames(TraPropList* list, std::initializer_list<const char*> names) {
  // A null list is accepted and nothing is added.
  if (!list) return;
  for (const char* name : names) {
    // Deleting before adding moves a name to the end instead of listing it twice: Left, Color, Top
    // with Color added becomes Left, Top, Color. The position is looked up afresh for each name
    // because a deletion shifts the entries behind it.
    if (const int at = list->IndexOf(name); at >= 0) list->Delete(at);
    list->AddProp(name);
  }
}

// Compares without case, like the single-name tests, so a group of names with the same handling
// can share one branch.
bool OneOf(const String& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (SameText(name, candidate)) return true;
  return false;
}

// Writes a method's result into its last parameter.
template <class T>
bool WriteResult(TraParamList* params, const T& result) {
  // The slot must exist before it is addressed: with a count of 0 the position below would be -1.
  // The template stores the bytes of T as they are, so callers cast their result to the type
  // GetParams declares, such as Byte for an enumeration.
  if (!params || params->Count() == 0) return false;
  params->WriteParamValue(params->Count() - 1, &result);
  return true;
}

// The signature of a function without arguments: a single Result, which is then also the last
// parameter, where WriteResult puts the value. The class is given for object results and the type
// name for enumerations; the other types leave both at their defaults.
std::unique_ptr<TraParamList> ResultOnly(TraDataType type, TClass cls = nullptr, const String& typeName = String()) {
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Result", type, cls, typeName, false, false);
  return params;
}

// Must hold the same names as LayoutField. A name found only here would be described as an integer
// property, but reading or writing it would fall through to the inherited description.
const char* const kElementLayout[] = {"Height", "Left", "Top", "Width", "TextHeight", "TextWidth"};

// Maps a layout name to the element's own field, so that reading and writing share one lookup. The
// pointer refers into the element and is good only while the element lives; null means the name is
// no layout field.
Integer* LayoutField(TppElement* element, const String& name) {
  if (SameText(name, "Height")) return &element->Height;
  if (SameText(name, "Left")) return &element->Left;
  if (SameText(name, "Top")) return &element->Top;
  if (SameText(name, "Width")) return &element->Width;
  if (SameText(name, "TextHeight")) return &element->TextHeight;
  if (SameText(name, "TextWidth")) return &element->TextWidth;
  return nullptr;
}

}  // namespace

TClass TraTppElementRTTI::RefClass() const { return TppElement::StaticClass(); }

// The inherited names must be in the list first, because AddNames moves those it finds to the end.
// Each derived description does the same, so its names follow the ones of its parent.
void TraTppElementRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Alignment", "Color", "DisplayFormat", "ElementIndex", "Font", "Height", "Left", "Top", "Width",
                  "TextHeight", "TextWidth", "Visible", "GetName", "GetDataType", "GetDesignName", "HasDisplayFormat",
                  "Modified"});
}

// Describes the element's names. Here Modified is a method without parameters, unlike the
// crosstab's Modified, which is a read-only boolean property.
bool TraTppElementRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  for (const char* layout : kElementLayout)
    if (SameText(name, layout)) {
      PropToRec(layout, daInteger, false, rec);
      return true;
    }
  if (SameText(name, "Alignment")) EnumPropToRec("Alignment", "TAlignment", false, rec);
  // A colour does not fit the one byte of an enumeration: it goes as an integer.
  else if (SameText(name, "Color")) PropToRec("Color", daInteger, false, rec);
  else if (SameText(name, "DisplayFormat")) PropToRec("DisplayFormat", daString, false, rec);
  else if (SameText(name, "ElementIndex")) PropToRec("ElementIndex", daInteger, false, rec);
  else if (SameText(name, "Font")) ClassPropToRec("Font", TFont::StaticClass(), false, rec);
  else if (SameText(name, "Visible")) PropToRec("Visible", daBoolean, false, rec);
  else if (OneOf(name, {"GetName", "GetDesignName", "GetDataType", "HasDisplayFormat"})) FunctionToRec(name, rec);
  else if (SameText(name, "Modified")) MethodToRec("Modified", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Each signature must agree with the value CallMethod writes for the same name. Modified returns
// nothing, so it gets an empty list without a Result.
std::unique_ptr<TraParamList> TraTppElementRTTI::GetParams(const String& name) const {
  if (SameText(name, "GetName") || SameText(name, "GetDesignName")) return ResultOnly(daString);
  if (SameText(name, "GetDataType")) return ResultOnly(daEnum, nullptr, "TppDataType");
  if (SameText(name, "HasDisplayFormat")) return ResultOnly(daBoolean);
  if (SameText(name, "Modified")) return std::make_unique<TraParamList>();
  return inherited::GetParams(name);
}

// Calls an element's method for a script. The functions return false when there is no slot for
// their result; Modified needs no parameters and ignores the list.
bool TraTppElementRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* element = dynamic_cast<TppElement*>(object);
  if (!element) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "GetName")) return WriteResult(params, element->GetName());
  if (SameText(name, "GetDesignName")) return WriteResult(params, element->GetDesignName());
  // An enumeration travels as one byte, as the daEnum result declares. Without the cast
  // WriteResult would pass the address of a value of the enumeration's own type, whose size may
  // differ.
  if (SameText(name, "GetDataType")) return WriteResult(params, static_cast<Byte>(element->GetDataType()));
  if (SameText(name, "HasDisplayFormat")) return WriteResult(params, static_cast<Byte>(element->HasDisplayFormat()));
  if (SameText(name, "Modified")) {
    // Calling Modified from a script marks the element as changed; it does not ask whether it was.
    element->MarkModified();
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

// Reads an element's property into storage of the type GetPropRec declares. Color is written as a
// full Integer, while Alignment takes a single byte; swapping the two widths would overrun the
// caller's storage or leave part of it unset.
bool TraTppElementRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* element = dynamic_cast<TppElement*>(object);
  if (!element || !value) return inherited::GetPropValue(object, name, value);
  if (Integer* field = LayoutField(element, name)) *static_cast<Integer*>(value) = *field;
  else if (SameText(name, "Alignment")) *static_cast<Byte*>(value) = static_cast<Byte>(element->Alignment());
  else if (SameText(name, "Color")) *static_cast<Integer*>(value) = static_cast<Integer>(element->Color());
  else if (SameText(name, "DisplayFormat")) *static_cast<String*>(value) = element->DisplayFormat();
  else if (SameText(name, "ElementIndex")) *static_cast<Integer*>(value) = element->ElementIndex();
  else if (SameText(name, "Font")) *static_cast<TObject**>(value) = element->Font();
  else if (SameText(name, "Visible")) ppWriteScriptBoolean(value, element->Visible());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppElementRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* element = dynamic_cast<TppElement*>(object);
  if (!element || !value) return inherited::SetPropValue(object, name, value);
  // The layout fields are plain integers without a setter, so a match is stored directly. The
  // declaration in the condition also keeps the pointer in scope for just this chain.
  if (Integer* field = LayoutField(element, name)) {
    *field = *static_cast<const Integer*>(value);
  } else if (SameText(name, "Alignment")) {
    const Byte ordinal = *static_cast<const Byte*>(value);
    // An ordinal above taCenter is refused before the cast, so the element never receives an
    // alignment outside the enumeration.
    if (ordinal > taCenter) return false;
    element->SetAlignment(static_cast<TAlignment>(ordinal));
  } else if (SameText(name, "Color")) {
    element->SetColor(static_cast<TColor>(*static_cast<const Integer*>(value)));
  } else if (SameText(name, "DisplayFormat")) {
    element->SetDisplayFormat(*static_cast<const String*>(value));
  } else if (SameText(name, "ElementIndex")) {
    element->SetElementIndex(*static_cast<const Integer*>(value));
  } else if (SameText(name, "Font")) {
    // The value is the address of an object pointer, so it is read once to get the object and then
    // checked to be a font. Nil or an object of another class is refused and the element keeps its
    // font.
    auto* font = dynamic_cast<TFont*>(*static_cast<TObject* const*>(value));
    if (!font) return false;
    element->SetFont(font);
  } else if (SameText(name, "Visible")) {
    element->SetVisible(ppReadScriptBoolean(value));
  } else if (SameText(name, "CalcType") && dynamic_cast<TppValueCaptionDef*>(element)) {
    // Reached for value caption definitions alone, since the branch tests the element's class as
    // well as the name; that test is also what makes the static_cast below valid. On any other
    // element CalcType goes to the inherited description.
    const Byte ordinal = *static_cast<const Byte*>(value);
    if (ordinal > dcAverage) return false;
    static_cast<TppValueCaptionDef*>(element)->SetCalcType(static_cast<TppDBCalcType>(ordinal));
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- dimensions -------------------------------------------------------------------------

TClass TraTppDimensionRTTI::RefClass() const { return TppDimension::StaticClass(); }

// Names that are properties and names that are methods share this one list; GetPropRec tells them
// apart.
void TraTppDimensionRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"NullOrder", "Skip", "SkipNulls", "SubTotalCount", "SubTotals", "SortType", "Clear", "GetCaption",
                  "GetFieldDataType", "GetIndex", "GetValue", "ShowSubTotals"});
}

// Skip and SubTotalCount are marked read-only, which SetPropValue backs by refusing them.
// SubTotals is described as a function returning an object because it needs an index.
bool TraTppDimensionRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "NullOrder")) EnumPropToRec("NullOrder", "TppNullOrderType", false, rec);
  else if (SameText(name, "Skip")) PropToRec("Skip", daBoolean, true, rec);
  else if (SameText(name, "SkipNulls")) PropToRec("SkipNulls", daBoolean, false, rec);
  else if (SameText(name, "SubTotalCount")) PropToRec("SubTotalCount", daInteger, true, rec);
  else if (SameText(name, "SortType")) EnumPropToRec("SortType", "TppSortOrderType", false, rec);
  else if (SameText(name, "SubTotals")) ClassFunctionToRec("SubTotals", TppSubTotal::StaticClass(), rec);
  else if (OneOf(name, {"GetCaption", "GetFieldDataType", "GetIndex", "GetValue"})) FunctionToRec(name, rec);
  else if (SameText(name, "Clear")) MethodToRec("Clear", false, rec);
  else if (SameText(name, "ShowSubTotals")) MethodToRec("ShowSubTotals", true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The positions matter to CallMethod: SubTotals has its index first and its result last, and
// ShowSubTotals has a single argument and no Result.
std::unique_ptr<TraParamList> TraTppDimensionRTTI::GetParams(const String& name) const {
  if (SameText(name, "SubTotals")) {
    auto params = std::make_unique<TraParamList>();
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    params->AddParam("Result", daClass, TppSubTotal::StaticClass(), String(), false, false);
    return params;
  }
  if (SameText(name, "ShowSubTotals")) {
    auto params = std::make_unique<TraParamList>();
    params->AddParam("aValue", daBoolean, nullptr, String(), false, false);
    return params;
  }
  if (SameText(name, "GetCaption")) return ResultOnly(daString);
  if (SameText(name, "GetFieldDataType")) return ResultOnly(daEnum, nullptr, "TppDataType");
  if (SameText(name, "GetIndex")) return ResultOnly(daInteger);
  if (SameText(name, "GetValue")) return ResultOnly(daVariant);
  if (SameText(name, "Clear")) return std::make_unique<TraParamList>();
  return inherited::GetParams(name);
}

bool TraTppDimensionRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* dimension = dynamic_cast<TppDimension*>(object);
  if (!dimension) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "SubTotals")) {
    // Without this test a list holding one parameter would have its index overwritten, since
    // WriteResult uses the last slot whatever it is.
    if (!params || params->Count() < 2) return false;
    Integer index = 0;
    params->ReadParamValue(0, &index);
    // ListEntry raises the list index error for an index outside 0 to SubTotalCount - 1, so no
    // result is written then. It returns a TObject pointer, which is the type stored for a class
    // result.
    return WriteResult(params, ListEntry(dimension->SubTotals(index), dimension->SubTotalCount(), index));
  }
  if (SameText(name, "ShowSubTotals")) {
    if (!params || params->Count() < 1) return false;
    // A boolean parameter is read as one byte, and any value other than 0 counts as true.
    Byte flag = 0;
    params->ReadParamValue(0, &flag);
    dimension->ShowSubTotals(flag != 0);
    return true;
  }
  if (SameText(name, "Clear")) {
    dimension->Clear();
    return true;
  }
  if (SameText(name, "GetCaption")) return WriteResult(params, dimension->GetCaption());
  if (SameText(name, "GetFieldDataType")) return WriteResult(params, static_cast<Byte>(dimension->GetFieldDataType()));
  // The cast fixes the stored type to Integer, matching the daInteger result in GetParams whatever
  // type GetIndex itself returns.
  if (SameText(name, "GetIndex")) return WriteResult(params, static_cast<Integer>(dimension->GetIndex()));
  if (SameText(name, "GetValue")) return WriteResult(params, dimension->GetValue());
  return inherited::CallMethod(object, name, params, get);
}

bool TraTppDimensionRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* dimension = dynamic_cast<TppDimension*>(object);
  if (!dimension || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "NullOrder")) *static_cast<Byte*>(value) = static_cast<Byte>(dimension->NullOrder());
  else if (SameText(name, "Skip")) {
    (void)dimension->GetValue();
    // Read after the GetValue call above, whose result is thrown away: it is made for its effect
    // on the dimension, so the two must stay in this order.
    ppWriteScriptBoolean(value, dimension->Skip());
  } else if (SameText(name, "SkipNulls")) ppWriteScriptBoolean(value, dimension->SkipNulls());
  else if (SameText(name, "SubTotalCount")) *static_cast<Integer*>(value) = dimension->SubTotalCount();
  else if (SameText(name, "SortType")) *static_cast<Byte*>(value) = static_cast<Byte>(dimension->SortType());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Enumerations are checked against their highest accepted ordinal before the cast, so a refused
// value leaves the dimension as it was.
bool TraTppDimensionRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* dimension = dynamic_cast<TppDimension*>(object);
  if (!dimension || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "NullOrder")) {
    const Byte ordinal = *static_cast<const Byte*>(value);
    if (ordinal > ctnoLast) return false;
    dimension->SetNullOrder(static_cast<TppNullOrderType>(ordinal));
  } else if (SameText(name, "SortType")) {
    const Byte ordinal = *static_cast<const Byte*>(value);
    if (ordinal > soDescending) return false;
    dimension->SetSortType(static_cast<TppSortOrderType>(ordinal));
  } else if (SameText(name, "SkipNulls")) {
    dimension->SetSkipNulls(ppReadScriptBoolean(value));
  } else if (SameText(name, "Skip") || SameText(name, "SubTotalCount")) {
    // Refused here instead of being passed on, so the inherited description is not asked to write
    // a name this class answers for reading.
    return false;
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- value definitions ------------------------------------------------------------------

TClass TraTppValueDefRTTI::RefClass() const { return TppValueDef::StaticClass(); }

void TraTppValueDefRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"CaptionDef"});
}

bool TraTppValueDefRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "CaptionDef")) return inherited::GetPropRec(aClass, name, rec);
  // Read-only as a property, but the object it gives can itself be changed: a script reaches the
  // calc type by setting CalcType on the caption definition, which the element description
  // handles.
  ClassPropToRec("CaptionDef", TppValueCaptionDef::StaticClass(), true, rec);
  return true;
}

bool TraTppValueDefRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* valueDef = dynamic_cast<TppValueDef*>(object);
  // One test covers a wrong object, a null destination and any other name; each of them goes to
  // the inherited description.
  if (!valueDef || !value || !SameText(name, "CaptionDef")) return inherited::GetPropValue(object, name, value);
  *static_cast<TObject**>(value) = valueDef->CaptionDef();
  return true;
}

bool TraTppValueDefRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  // Refused by name before the object is looked at, so the answer is the same for any object, null
  // included.
  if (SameText(name, "CaptionDef")) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- totals -----------------------------------------------------------------------------

TClass TraTppTotalRTTI::RefClass() const { return TppTotal::StaticClass(); }

// A total's description derives from the relative's and not from the element's, so the formatting
// and layout names are not added here; a script gets at them through CaptionDef and TotalDef.
void TraTppTotalRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"CaptionDef", "TotalDef", "CrossTab", "GetValueDef"});
}

// The two elements are read-only object properties, whereas CrossTab and GetValueDef are functions
// and so are answered by CallMethod and not by GetPropValue.
bool TraTppTotalRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "CaptionDef")) ClassPropToRec("CaptionDef", TppTotalCaptionDef::StaticClass(), true, rec);
  else if (SameText(name, "TotalDef")) ClassPropToRec("TotalDef", TppTotalDef::StaticClass(), true, rec);
  else if (SameText(name, "CrossTab")) ClassFunctionToRec("CrossTab", TppCrossTab::StaticClass(), rec);
  else if (SameText(name, "GetValueDef")) ClassFunctionToRec("GetValueDef", TppValueDef::StaticClass(), rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppTotalRTTI::GetParams(const String& name) const {
  if (SameText(name, "CrossTab")) return ResultOnly(daClass, TppCrossTab::StaticClass());
  if (SameText(name, "GetValueDef")) return ResultOnly(daClass, TppValueDef::StaticClass());
  return inherited::GetParams(name);
}

bool TraTppTotalRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* total = dynamic_cast<TppTotal*>(object);
  if (!total) return inherited::CallMethod(object, name, params, get);
  // The dynamic_cast gives null when the total has no crosstab or its crosstab is not this
  // component; the null is then the result and the call still succeeds. The outer cast to TObject
  // matters because WriteResult stores the pointer exactly as typed, and the class result is held
  // as a TObject pointer.
  if (SameText(name, "CrossTab")) return WriteResult(params, static_cast<TObject*>(dynamic_cast<TppCrossTab*>(total->CrossTab())));
  if (SameText(name, "GetValueDef")) return WriteResult(params, static_cast<TObject*>(total->GetValueDef()));
  return inherited::CallMethod(object, name, params, get);
}

// Both properties are written as TObject pointers. The assignment converts from the element's
// class, so the caller can read the slot without knowing which class it holds.
bool TraTppTotalRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* total = dynamic_cast<TppTotal*>(object);
  if (!total || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "CaptionDef")) *static_cast<TObject**>(value) = total->CaptionDef();
  else if (SameText(name, "TotalDef")) *static_cast<TObject**>(value) = total->TotalDef();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppTotalRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  // A script cannot replace a total's two elements, only change the properties of the ones it has.
  if (SameText(name, "CaptionDef") || SameText(name, "TotalDef")) return false;
  return inherited::SetPropValue(object, name, value);
}
