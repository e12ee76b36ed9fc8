/*
 * Looks properties up by published name at run time and reads or writes them through their type
 * information. The exported accessors are thin: they pass a fixed name to a few local helpers,
 * which find the property, check its kind and, for writing, that it has a setter. A failed lookup
 * comes back as a null TPropInfo, which readers turn into a neutral value and the bool setters
 * into false. On top of these, SourceFor decides whether a control or its dataset supplies a
 * settings list. No state is kept between calls.
 */
#include "controls/foundation/DataSetProps.h"

#include <initializer_list>
#include <memory>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/StringList.h"

namespace {

// The groups of property types the accessors tell apart; one group can cover several type kinds,
// as String and Ordinal do.
enum class Kind { Object, String, Ordinal, Boolean, Method, Set };

bool IsOfKind(const TPropInfo* prop, Kind kind) {
  switch (kind) {
    case Kind::Object: return prop->Kind() == tkClass;
    case Kind::String: return prop->Kind() == tkLString || prop->Kind() == tkString || prop->Kind() == tkWString;
    case Kind::Ordinal:
      return prop->Kind() == tkInteger || prop->Kind() == tkEnumeration || prop->Kind() == tkInt64 ||
             prop->Kind() == tkChar;
    // Boolean is matched by its exact type, not by its type kind, so an integer or another
    // enumeration of the same name does not pass for a switch.
    case Kind::Boolean: return prop->PropType == TypeInfo<bool>();
    case Kind::Method: return prop->Kind() == tkMethod;
    case Kind::Set: return prop->Kind() == tkSet;
  }
  return false;
}

// The component's published property of that name and kind; null when it has none (or one
// of another kind).
const TPropInfo* PropOf(TObject* component, const char* name, Kind kind) {
  // A null component is treated like one without the property, so the helpers built on this need
  // no null test of their own.
  if (!component) return nullptr;
  const TPropInfo* prop = GetPropInfo(component, name);
  return prop && IsOfKind(prop, kind) ? prop : nullptr;
}

// The setters look properties up through this one, so a read-only property makes them answer false
// instead of attempting the write.
const TPropInfo* WritablePropOf(TObject* component, const char* name, Kind kind) {
  const TPropInfo* prop = PropOf(component, name, kind);
  return prop && !prop->ReadOnly() ? prop : nullptr;
}

bool IsWindowControl(TObject* component) { return dynamic_cast<TWinControl*>(component) != nullptr; }

TObject* ObjectProp(TObject* component, const char* name) {
  const TPropInfo* prop = PropOf(component, name, Kind::Object);
  return prop ? GetObjectProp(component, prop) : nullptr;
}

TStrings* StringsProp(TObject* component, const char* name) {
  // An object of another class under that name counts as no list.
  return dynamic_cast<TStrings*>(ObjectProp(component, name));
}

// An empty result can mean a missing property or an empty one; the caller cannot tell them apart
// here.
String StringProp(TObject* component, const char* name) {
  const TPropInfo* prop = PropOf(component, name, Kind::String);
  return prop ? GetStrProp(component, prop) : String();
}

// The result tells whether the property was found and written, not whether the value differed from
// the old one.
bool SetStringProp(TObject* component, const char* name, const String& value) {
  const TPropInfo* prop = WritablePropOf(component, name, Kind::String);
  if (!prop) return false;
  SetStrProp(component, prop, value);
  return true;
}

// The caller chooses the answer for a missing property through absent, because some switches count
// as on by default and others as off.
bool BooleanProp(TObject* component, const char* name, bool absent) {
  const TPropInfo* prop = PropOf(component, name, Kind::Boolean);
  return prop ? GetOrdProp(component, prop) != 0 : absent;
}

bool SetOrdinalProp(TObject* component, const char* name, Int64 value) {
  const TPropInfo* prop = WritablePropOf(component, name, Kind::Ordinal);
  if (!prop) return false;
  SetOrdProp(component, prop, value);
  return true;
}

// A value the property cannot hold is refused as a missing property would be.
bool SetObjectPropChecked(TObject* component, const char* name, TObject* value) {
  const TPropInfo* prop = WritablePropOf(component, name, Kind::Object);
  if (!prop) return false;
  TClass accepted = prop->PropType->ClassType;
  // Null skips the class test, so a reference can be cleared whatever class the property declares.
  if (value && accepted && !value->InheritsFrom(accepted)) return false;
  SetObjectProp(component, prop, value);
  return true;
}

// Chooses who supplies a settings list. The dataset wins when there is one, fromDataSet is set and
// list finds the property on it; otherwise it is the control. An empty list on the dataset still
// wins, because only the pointer is tested and not the number of lines.
TComponent* SourceFor(TComponent* control, TDataSet* dataSet, bool fromDataSet, TStrings* (*list)(TComponent*)) {
  if (!dataSet) {
    // Without a dataset from the caller, the one behind the control's own DataSource is used; a
    // control with no source leaves dataSet null and so answers for itself.
    TDataSource* source = GetDataSourceProp(control);
    dataSet = source ? source->DataSet() : nullptr;
  }
  return dataSet && fromDataSet && list(dataSet) ? dataSet : control;
}

}  // namespace

TStrings* GetPictureMasksProp(TComponent* Component) { return StringsProp(Component, "PictureMasks"); }
TStrings* GetControlTypeProp(TComponent* Component) { return StringsProp(Component, "ControlType"); }
TStrings* GetLookupFieldsProp(TComponent* Component) { return StringsProp(Component, "LookupFields"); }
TStrings* GetLookupLinksProp(TComponent* Component) { return StringsProp(Component, "LookupLinks"); }

bool GetControlInfoInDataSetProp(TComponent* Component) {
  // A control that does not publish the switch follows its dataset, so GetControlTypeSource still
  // looks there first.
  return BooleanProp(Component, "ControlInfoInDataSet", true);
}

bool GetPictureMaskFromDataSetProp(TComponent* Component) {
  return BooleanProp(Component, "PictureMaskFromDataSet", true);
}

TwwInvalidValueEvent GetOnInvalidValueProp(TComponent* Component) {
  const TPropInfo* prop = PropOf(Component, "OnInvalidValue", Kind::Method);
  // Without the property the result is an unassigned event, so test it before calling.
  return prop ? TwwInvalidValueEvent::FromMethod(GetMethodProp(Component, prop)) : TwwInvalidValueEvent();
}

TwwOnFilterOptions GetOnFilterOptionsProp(TComponent* Component) {
  if (const TPropInfo* prop = PropOf(Component, "OnFilterOptions", Kind::Set))
    return TwwOnFilterOptions::FromBits(static_cast<std::uint64_t>(GetOrdProp(Component, prop)));
  // A dataset without the option set still has its plain Filtered state, which stands in for
  // ofoEnabled; the other options then read as off.
  auto* dataSet = dynamic_cast<TDataSet*>(Component);
  return dataSet && dataSet->Filtered() ? TwwOnFilterOptions{ofoEnabled} : TwwOnFilterOptions{};
}

void SetOnFilterEnabled(TComponent* DataSet, bool Enabled) {
  const TPropInfo* prop = WritablePropOf(DataSet, "OnFilterOptions", Kind::Set);
  if (!prop) return;
  // The current set is read, changed in one member and written back whole, so the other filter
  // options keep their values.
  auto options = TwwOnFilterOptions::FromBits(static_cast<std::uint64_t>(GetOrdProp(DataSet, prop)));
  if (Enabled)
    options.Include(ofoEnabled);
  else
    options.Exclude(ofoEnabled);
  SetOrdProp(DataSet, prop, static_cast<Int64>(options.Bits()));
}

Integer GetCursorLocationProp(TComponent* DataSet) {
  const TPropInfo* prop = PropOf(DataSet, "CursorLocation", Kind::Ordinal);
  // 0 is also what a missing property gives, so it does not prove that the dataset publishes a
  // cursor location.
  return prop ? static_cast<Integer>(GetOrdProp(DataSet, prop)) : 0;
}

bool SetCursorLocationProp(TComponent* DataSet, Integer Value) { return SetOrdinalProp(DataSet, "CursorLocation", Value); }
bool SetMaxRecordsProp(TComponent* DataSet, Integer Value) { return SetOrdinalProp(DataSet, "MaxRecords", Value); }

String GetDatabaseNameProp(TComponent* DataSet) { return StringProp(DataSet, "DatabaseName"); }
bool SetDatabaseNameProp(TComponent* DataSet, const String& Name) { return SetStringProp(DataSet, "DatabaseName", Name); }
TObject* GetDataBaseProp(TComponent* DataSet) { return ObjectProp(DataSet, "DataBase"); }
bool SetDatabaseProp(TComponent* DataSet, TObject* Value) { return SetObjectPropChecked(DataSet, "Database", Value); }
TObject* GetConnectionProp(TComponent* DataSet) { return ObjectProp(DataSet, "Connection"); }
bool SetConnectionProp(TComponent* DataSet, TObject* Value) { return SetObjectPropChecked(DataSet, "Connection", Value); }
String GetConnectionStringProp(TComponent* DataSet) { return StringProp(DataSet, "ConnectionString"); }
bool SetConnectionStringProp(TComponent* DataSet, const String& Text) {
  return SetStringProp(DataSet, "ConnectionString", Text);
}
String GetSessionNameProp(TComponent* DataSet) { return StringProp(DataSet, "SessionName"); }
bool SetSessionNameProp(TComponent* DataSet, const String& Name) { return SetStringProp(DataSet, "SessionName", Name); }
String GetTableNameProp(TComponent* DataSet) { return StringProp(DataSet, "TableName"); }

TDataSource* GetMasterSourceProp(TComponent* DataSet) {
  return dynamic_cast<TDataSource*>(ObjectProp(DataSet, "MasterSource"));
}

TParams* GetParamsProp(TComponent* DataSet) { return dynamic_cast<TParams*>(ObjectProp(DataSet, "Params")); }

bool SetParamsProp(TComponent* DataSet, TParams* Params) {
  // The dataset keeps its own parameter object and only its contents are replaced, so Params stays
  // with the caller.
  TParams* own = GetParamsProp(DataSet);
  if (!own) return false;
  own->Assign(Params);
  return true;
}

bool SetStringsProp(TComponent* DataSet, TStrings* Strings, const String& PropName) {
  // Looks the property up without the writable test, because a read-only list property can still
  // be filled through the list object it returns.
  const TPropInfo* prop = DataSet ? GetPropInfo(DataSet, PropName) : nullptr;
  if (!prop || !IsOfKind(prop, Kind::Object)) return false;
  if (prop->ReadOnly()) {
    auto* current = dynamic_cast<TStrings*>(GetObjectProp(DataSet, prop));
    if (!current) return false;
    current->Assign(Strings);
    return true;
  }
  // The setter is going to receive a TStringList, so the declared class must be TStringList or one
  // of its ancestors, such as TStrings. A property declared as some other TStrings descendant is
  // refused.
  TClass accepted = prop->PropType->ClassType;
  if (accepted && !TStringList::StaticClass()->InheritsFrom(accepted)) return false;
  // String-list setters copy the lines, so the copy is the caller's to free.
  auto copy = std::make_unique<TStringList>();
  // With null Strings the copy stays empty, so assigning it clears the property's lines.
  if (Strings) copy->Assign(Strings);
  SetObjectProp(DataSet, prop, copy.get());
  return true;
}

TDataSource* GetDataSourceProp(TComponent* Component) {
  return dynamic_cast<TDataSource*>(ObjectProp(Component, "DataSource"));
}

// The window control test comes first, so a non-visual component that publishes a DataSource is
// left alone. GetDataSourceProp has no such test and reads from such components too.
bool SetDataSourceProp(TComponent* Control, TDataSource* DataSource) {
  return IsWindowControl(Control) && SetObjectPropChecked(Control, "DataSource", DataSource);
}

String GetDataFieldProp(TComponent* Control) {
  return IsWindowControl(Control) ? StringProp(Control, "DataField") : String();
}

// False covers three cases: not a window control, no string property of that name, or a read-only
// one.
bool SetDataFieldProp(TComponent* Control, const String& Name) {
  return IsWindowControl(Control) && SetStringProp(Control, "DataField", Name);
}

bool SetBorderStyleProp(TComponent* Component, bool Flag) { return SetOrdinalProp(Component, "BorderStyle", Flag ? 1 : 0); }

// Here a missing property means off, unlike the two dataset switches above, which default to true.
bool GetWantReturnsProp(TComponent* Component) { return BooleanProp(Component, "WantReturns", false); }

bool GetAutoSizeProp(TComponent* Component) { return BooleanProp(Component, "AutoSize", false); }

// Takes any property name, with the same kind and read-only tests as the fixed-name setters.
bool SetOrdPropByName(TObject* Component, const char* Name, Int64 Value) { return SetOrdinalProp(Component, Name, Value); }

TObject* GetObjectPropByName(TObject* Component, const char* Name) { return ObjectProp(Component, Name); }

TComponent* GetPictureMaskSource(TComponent* Control, TDataSet* DataSet) {
  // The getter is handed over as a function, so the same rule serves masks here and control types
  // below.
  return SourceFor(Control, DataSet, GetPictureMaskFromDataSetProp(Control), GetPictureMasksProp);
}

TComponent* GetControlTypeSource(TComponent* Control, TDataSet* DataSet) {
  return SourceFor(Control, DataSet, GetControlInfoInDataSetProp(Control), GetControlTypeProp);
}
