// Report parameters: named, typed values code and scripts set before or during printing and
// read back by name. A parameter's value is always held in the variant type of its data type.
//
// Report parameters (`report/engine/Parameters.h`) are `TppParameter` relatives of a
// `TppParameterList`, each value held in its data type's variant type (`dtLargeInt` as a 64-bit
// integer); scripts reach the list through `TraTppParameterListRTTI`, whose `Values` may also be
// assigned (in insert mode a new name joins the list). A `TppReport` makes its list on first use
// (`GetParameters`), owned by the report's owner and held as the report's child outside its
// ordinary children: it streams after the bands, groups and modules, a list read or placed as the
// report's child replaces the one it had, `Transfer` and template loads move it with the layout,
// and the report frees it. Autosearch fields are held the same way: `Transfer` frees the report's
// own and moves the source's, so a template load leaves exactly the layout's fields. Report
// component classes register through `RegisterReportComponent`
// (`report/engine/ComponentRegistry.h`), which records each class's toolbar entry in
// `GetComponentRegList` and registers it for streaming; `RegisterReportClasses` registers the
// standard components that exist through it. Their toolbar hints are message numbers (1170-1186 in
// the message table, no hint text), so a language module translates them. The same start-up adds
// the script descriptions of reports (`report/engine/ReportRtti.h`), of bands, band classes and
// groups (`report/engine/BandRtti.h`) and of components, and the shutdown removes them; a name no
// description lists still answers from the published type information. The check boxes
// (`report/engine/CheckBox.h`) join the same lists with hint texts instead of message numbers, and
// their script descriptions and the `TmyCheckStyleType` enumeration come and go with them; a box
// prints as a `TppDrawText` of one symbol-face character, so devices and exports need nothing of
// their own for it. The data box's settings dialog (`report/engine/CheckBoxDialog.h`) is a plain
// form of the engine, not one of the replaceable dialogs. The designer's right-click menus
// (`report/engine/PopupMenu.h`) keep a sorted key per item (the group as eight columns, then the
// name), so items stand by group and name in whatever order components add them; a freed item
// leaves its key, and the component a menu was bound to is dropped on its removal notice. The
// selection marks (`report/engine/DesignHandles.h`: the XOR bounds rectangle, the eight shared
// sizing handles, the four marks of a multiple selection) own their shapes, so they go with their
// set whatever order an owner frees things in. In the design state (`CreateDesignControls`) the
// report asks its designer window, by message, for a panel per band and a control per component
// (`report/engine/DesignControls.h`); the designer creates them and hands them over
// (`SetDesignPanel`, `SetDesignControl`), the band or component frees them on leaving the state or
// the band, and forgets one freed by anyone else. A component's control paints through the
// component (`PaintDesignControl`, buffered in a picture redrawn only after
// `InvalidateDesignControl`) and carries the sizing locks of `ParentWidth`/`ParentHeight` in its
// option bits. The report keeps one menu per class name (`GetPopupMenu`), re-captions items whose
// tag is a message number when the language changes and frees them when the design state ends; the
// standard components' item lists stand side by side in `report/engine/ComponentMenus.cpp`.
// `UpdatePopupMenu` rebinds a shared menu's items to the component about to show it. The position
// dialogs are the registry's `TppCustomPositionDialog` and `TppCustomBandPositionDialog`, which
// carry their values in a `Values` record taken over on OK or on the dialog's apply; a barcode's
// Configure item opens the registry's `TppCustomBarCodeDialog` the same way
// (`TppCustomBarCode::Configure`, taking the check digit over first, then the setters inside one
// update bracket). The property commands open the registry's small dialogs the same way and change
// the component only after OK: a text's "DisplayFormat" (`EditDisplayFormat`: the formats the
// designer window offers through `ppDesignerMsg::DisplayFormats`, else those of the component's
// `DisplayFormatType`), a DB calc's "Calculations" and a DB text's "ResetGroup" (the report's
// groups by description, the reset group by its place, a place outside them meaning none), a memo's
// "Lines" (in the memo's font) and a variable's "Timing". The selection object moves its component
// and follows its control only while enabled. A detail band's layout state, as scripts read it, is
// its band engine's (none before a run). The descriptions' shared value helpers are in
// `report/engine/ScriptValues.h`: helpers in a description file's unnamed namespace must not repeat
// another file's names, since the engine compiles in batches.
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

// The data types a parameter can have, and their variant types.
struct TppParameterDataTypeInfo {
  static bool IsSupported(TppDataType aType);
  // varUnknown for a type without a variant type; dtLargeInt is held as a 64-bit integer.
  static TVarType DataTypeToVarType(TppDataType aType);
  static TppDataType VarTypeToDataType(TVarType aType);
};

class TppParameter : public TppRelative {
  KOVAR_CLASS(TppParameter, TppRelative)
  using OwnerType = TComponent;

  explicit TppParameter(TComponent* aOwner);
  ~TppParameter() override;

  TppDataType DataType() const { return dataType_; }
  // EParameterError for a type outside the supported set; the value is converted (empty text
  // to zero, zero to empty text), except while reading.
  void SetDataType(TppDataType aType);
  const Variant& Value() const { return value_; }
  // Empty or null only sets the null flag; anything else is converted and stored.
  virtual void SetValue(const Variant& aValue);
  bool IsNull() const { return isNull_; }
  TStrings* PickList();
  void SetPickList(TStrings* aList);
  bool HasPickList() const { return pickList_ != nullptr; }

  void Assign(TPersistent* Source) override;
  virtual void DoOnChange() {
    if (OnChange) OnChange(this);
  }
  std::function<void(TppParameter* aParameter)> OnChange;

  static void Publish(TPublisher<TppParameter>& p);

 private:
  bool PickListStored() const { return pickList_ && pickList_->Count() > 0; }
  TStrings* PickListForStreaming() { return PickList(); }

  TppDataType dataType_ = dtString;
  Variant value_{String()};
  bool isNull_ = false;
  std::unique_ptr<TStringList> pickList_;
};

class TppParameterList : public TppRelative {
  KOVAR_CLASS(TppParameterList, TppRelative)
  using OwnerType = TComponent;

  explicit TppParameterList(TComponent* aOwner);
  ~TppParameterList() override;

  int Count() const { return ChildCount(); }
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool value) { insertMode_ = value; }

  TppParameter* ItemsByIndex(int index) const;
  // Ignoring letter case; nil when none.
  TppParameter* ItemByName(const String& aName) const;
  bool InList(const String& aName) const { return ItemByName(aName) != nullptr; }
  // EParameterError when the name is taken.
  TppParameter* AddName(const String& aName);
  TppParameter* Add(const String& aName, TppDataType aType, const Variant& aValue);
  // In insert mode a missing name gives the spare parameter, which joins the list once it is
  // given a value; otherwise EParameterError.
  virtual TppParameter* GetItemForName(const String& aName);
  virtual Variant GetValue(const String& aName);
  void Remove(const String& aName);
  void Clear();
  void Assign(TPersistent* Source) override;
  TppParameter* Spare() const { return spare_.get(); }
  // A report's list streams inside the report; one on its own streams with its owner.
  bool HasParent() const override { return Parent() != nullptr; }
  // A list on its own may become a report's.
  bool TakesParent() const override { return true; }

 private:
  void NewSpare();
  void SpareChanged(TppParameter* aParameter);

  bool insertMode_ = true;
  std::unique_ptr<TppParameter> spare_;
};

// How scripts see a parameter list: Count, InsertMode, the parameters by name (Items) and by
// position (ItemsByIndex), their values by name (Values, which scripts may also assign), and
// Add, AddName, Clear, InList, Remove, Assign and EqualTo.
class TraTppParameterListRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppParameterListRTTI, TraTppRelativeRTTI)

  TraTppParameterListRTTI() = default;

  TClass RefClass() const override { return TppParameterList::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Same parameters in the same order: names (ignoring letter case), data types and values.
bool ppParameterListsEqual(TppParameterList* aList, TppParameterList* aOther);

// Registers the parameter classes for streaming and the list's script description.
void RegisterParameterClasses();
