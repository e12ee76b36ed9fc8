// TppSystemVariable: the date, time, print date-time, document name and page numbering in ten
// fixed kinds (VarType). The page-count kinds are filled in on the page once the count is known.
#pragma once

#include "report/engine/Variable.h"

class TppSystemVariable : public TppCustomVariable {
  KOVAR_CLASS(TppSystemVariable, TppCustomVariable)
  using OwnerType = TComponent;

  explicit TppSystemVariable(TComponent* AOwner);

  TppVarType VarType() const { return varType_; }
  // vtPageSet and vtPageSetDesc switch the main report to two passes.
  void SetVarType(TppVarType value);

  TppDataType GetDataType() override;
  // Dates and times as dates, page numbers as integers, the page texts as strings.
  Variant GetValue();
  void GetValueText(String& aText) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SetDisplayFormat(const String& value) override;
  String GetDescription() override;
  String GetDefaultPropHint() override;
  void GetDefaultPropList(TStrings* aList) override;

  TppFormatEvent OnFormat;

  static void Publish(TPublisher<TppSystemVariable>& p);

 private:
  // "Date" ... "Time", the designer's names of the kinds.
  String KindName() const;
  // The engine's page numbers and print time while printing; 1, 1 and now otherwise.
  // Read from the engine's page; the deferred draw commands correct them once the page count is
  // known.
  void PageInfo(Integer& aPageNo, Integer& aPageCount, TDateTime& aPrintDateTime);

  TppVarType varType_ = vtDate;
};

// Describes TppSystemVariable to scripts: VarType.
class TraTppSystemVariableRTTI : public TraTppCustomTextRTTI {
  KOVAR_CLASS(TraTppSystemVariableRTTI, TraTppCustomTextRTTI)

  TraTppSystemVariableRTTI() = default;

  TClass RefClass() const override { return TppSystemVariable::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
