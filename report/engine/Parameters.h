// Report parameters: named, typed values code and scripts set before or during printing and read
// back by name. A parameter's value is always held in the variant type of its data type
// (`dtLargeInt` as a 64-bit integer). A report's list is made and kept as told at
// `TppReport::GetParameters` (`report/engine/Report.h`).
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
// `Values` may also be assigned: in insert mode a new name joins the list.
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
