// Reading and writing the per-field settings and connection properties of any dataset or
// control by published property name. The library's controls work with datasets of every
// family, so they never test for a class: a component without the property (or with a
// property of that name but another kind) simply lacks the feature, and each accessor then
// answers the neutral value given beside it. Nothing here raises for a missing property.
//
// The controls never test a dataset's or a control's class for its per-field settings: they read
// PictureMasks, ControlType, LookupFields, LookupLinks, OnInvalidValue, OnFilterOptions and the
// connection and binding properties by published name, and a component without the property, or
// with one of that name but another kind, simply lacks the feature. So any dataset that publishes
// those names takes part, whatever its class. The lines of those lists are read in one place each
// (SettingLines.h, LookupLines.h, PictureMaskLines.h, SelectedLines.h). A dataset checks its
// fields' picture masks from its DoBeforePost with ValidatePictureMasks. Where a family must be
// recognised without linking it, the test is by class name up the ancestor chain
// (controls/foundation/ClassNames.h); the queries of where a control sits (a grid cell, an
// inspector) and which form or frame owns it use it (controls/foundation/WindowQueries.h). The keys
// every edit of the library shares, typing at the end of a picture-masked edit among them, are in
// controls/foundation/EditKeys.h, and the small buttons and cell texts grids, combos and inspectors
// paint with the window system's drawing calls in controls/foundation/CellPainting.h.
#pragma once

#include "platform/components/Component.h"
#include "platform/components/Events.h"
#include "platform/components/Sets.h"
#include "platform/components/TypInfo.h"

class TDataSet;
class TDataSource;
class TField;
class TParams;
class TStrings;

// The record-filter switches of the library's datasets, read and changed by name on any
// dataset.
KOVAR_ENUM_TYPE(TwwOnFilterOption, ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape)
using TwwOnFilterOptions = TSet<TwwOnFilterOption>;

// Told of the field that failed its picture mask when a record is posted.
using TwwInvalidValueEvent = TMethodRef<void(TDataSet* DataSet, TField* Field)>;

// The per-field setting lists; nil without the property.
TStrings* GetPictureMasksProp(TComponent* Component);
TStrings* GetControlTypeProp(TComponent* Component);
TStrings* GetLookupFieldsProp(TComponent* Component);
TStrings* GetLookupLinksProp(TComponent* Component);
// Whether a control takes its settings from its dataset; true without the property.
bool GetControlInfoInDataSetProp(TComponent* Component);
bool GetPictureMaskFromDataSetProp(TComponent* Component);
TwwInvalidValueEvent GetOnInvalidValueProp(TComponent* Component);
// Without the property: [ofoEnabled] for a filtered dataset, else none.
TwwOnFilterOptions GetOnFilterOptionsProp(TComponent* Component);
// Sets or clears ofoEnabled in the current options; nothing without the property.
void SetOnFilterEnabled(TComponent* DataSet, bool Enabled);

Integer GetCursorLocationProp(TComponent* DataSet);
bool SetCursorLocationProp(TComponent* DataSet, Integer Value);
bool SetMaxRecordsProp(TComponent* DataSet, Integer Value);
String GetDatabaseNameProp(TComponent* DataSet);
bool SetDatabaseNameProp(TComponent* DataSet, const String& Name);
TObject* GetDataBaseProp(TComponent* DataSet);
bool SetDatabaseProp(TComponent* DataSet, TObject* Value);
TObject* GetConnectionProp(TComponent* DataSet);
bool SetConnectionProp(TComponent* DataSet, TObject* Value);
String GetConnectionStringProp(TComponent* DataSet);
bool SetConnectionStringProp(TComponent* DataSet, const String& Text);
String GetSessionNameProp(TComponent* DataSet);
bool SetSessionNameProp(TComponent* DataSet, const String& Name);
String GetTableNameProp(TComponent* DataSet);
TDataSource* GetMasterSourceProp(TComponent* DataSet);
TParams* GetParamsProp(TComponent* DataSet);
// The dataset's parameters take the values of Params.
bool SetParamsProp(TComponent* DataSet, TParams* Params);
// The string list property PropName takes a copy of Strings (the copy is freed afterwards).
bool SetStringsProp(TComponent* DataSet, TStrings* Strings, const String& PropName);
TDataSource* GetDataSourceProp(TComponent* Component);
// DataSource and DataField of window controls only; other components answer as without them.
bool SetDataSourceProp(TComponent* Control, TDataSource* DataSource);
String GetDataFieldProp(TComponent* Control);
bool SetDataFieldProp(TComponent* Control, const String& Name);
// An ordinal BorderStyle becomes 1 (Flag) or 0.
bool SetBorderStyleProp(TComponent* Component, bool Flag);
bool GetWantReturnsProp(TComponent* Component);
// Any control's published AutoSize; false without one.
bool GetAutoSizeProp(TComponent* Component);
// A published ordinal (Boolean, enumeration, integer) or object property by name; false or
// null when the component has none of that name and kind.
bool SetOrdPropByName(TObject* Component, const char* Name, Int64 Value);
TObject* GetObjectPropByName(TObject* Component, const char* Name);

// Where a control finds its picture masks: the dataset (DataSet, or when nil the dataset of
// the control's DataSource) when the control takes them from there and the dataset has the
// list; otherwise the control itself.
TComponent* GetPictureMaskSource(TComponent* Control, TDataSet* DataSet);
// The same for control types.
TComponent* GetControlTypeSource(TComponent* Control, TDataSet* DataSet);
