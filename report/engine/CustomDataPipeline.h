// TppCustomDataPipeline: a pipeline with field descriptions (TppField children, built from
// the data when AutoCreateFields is on) and master field links (TppMasterFieldLink, a list
// apart from the children). With a master and at least one link it is a detail: for each
// master record it finds the range of its own records whose key equals the master's by a
// merge join over two ordered record streams, and caches every range it found.
//
// `TppCustomDataPipeline` (`report/engine/CustomDataPipeline.h`) adds the fields (`TppField`
// children, built from the data on first use while `AutoCreateFields` is on) and the master field
// links (`TppMasterFieldLink`, a list apart from the children, streamed after them). A pipeline
// with a master and links is a detail: on every master move (event 37) it finds its range by a
// merge join over records ordered on the link fields, and keeps each master record's range in a
// `TppLinkRangeIndex` (`report/engine/LinkRangeIndex.h`), so a master record visited again costs
// one relative move. A master whose details have no records is skipped while every detail asks for
// it (`SkipWhenNoRecords`).
#pragma once

#include <vector>

#include "report/engine/DataPipeline.h"

class TppCustomDataPipeline : public TppDataPipeline {
  KOVAR_CLASS(TppCustomDataPipeline, TppDataPipeline)

  explicit TppCustomDataPipeline(TComponent* AOwner);
  ~TppCustomDataPipeline() override;

  // Accepts the value of older layouts; it has no effect and is never written.
  const String& MasterFieldLinks() const { return masterFieldLinksText_; }
  void SetMasterFieldLinks(const String& value) { masterFieldLinksText_ = value; }

  // ---- fields ----
  bool GetAutoCreateFields() const override { return autoCreateFields_; }
  void SetAutoCreateFields(bool value) override;
  TppField* GetCurrentField() const override { return currentField_; }
  bool GetCreatingFields() const override { return creatingFields_; }
  bool FieldsStale() const { return fieldsStale_; }
  void MarkFieldsStale();
  bool SetCurrentField(const String& name);
  Integer GetFieldCount() override;
  TppField* GetField(Integer index) override;
  bool GetFieldNames(TStrings* list) override;
  bool GetFieldAliases(TStrings* list) override;
  Integer IndexOfField(TppField* field) override;
  TppField* GetFieldForName(const String& name) override;
  TppField* GetFieldForAlias(const String& alias) override;
  Integer IndexOfFieldNameInFields(const String& name) override;
  String GetFieldAlias(const String& name) override;
  String GetFieldName(const String& alias) override;
  TAlignment GetFieldAlignment(const String& name) override;
  TppDataType GetFieldDataType(const String& name) override;
  Integer GetFieldDisplayWidth(const String& name) override;
  Integer GetFieldSize(const String& name) override;
  bool IsDataTypeSupported(TppDataType dataType) override { (void)dataType; return true; }
  void AddField(TppField* field) override;
  void InsertField(Integer index, TppField* field) override;
  Integer RemoveField(TppField* field) override;
  void FreeFields() override;
  Integer DefineField(const String& name, TppDataType dataType, Integer size) override;
  void CreateFields() override;
  // The pipeline's Name, "ppField" and the first number no component of the owner holds; a
  // pipeline that owns its fields leaves its own name out and looks among them.
  void GetUniqueName(TComponent* aChild, String& aName) override;

  // ---- links ----
  Integer GetLinkCount() const override { return static_cast<Integer>(links_.size()); }
  TppMasterFieldLink* GetLink(Integer index) const override;
  bool IsDetail() const override;
  void FreeMasterFieldLinks() override;
  Integer CompareToMaster() override;
  // Compares the key values last read: negative when the detail record lies before the
  // master's key, 0 on a match, positive after it.
  Integer CompareKeyValues();
  void GotoFirstDetail() override;
  void GotoLastDetail() override;
  void MoveDetailBy(Integer n) override;
  void DoOnMasterRecordPositionChange() override;

  // ---- the tree: fields are children, links a list of their own ----
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;
  void PropertyChanged() override;

 private:
  // Moves a new child to the owner this pipeline's children have.
  void AdoptOwner(TppRelative* aChild);
  // Reads the key fields of one side with its state flags emptied.
  static void ReadKeyValues(TppDataPipeline* pipeline, const std::vector<TppMasterFieldLink*>& links, bool master,
                            std::vector<Variant>& values);
  TppField* NewField();
  // A text of each field (its name or its alias), read through the member given.
  using TppFieldText = const String& (TppField::*)() const;
  // The fields' texts into the list; false when there are none.
  bool ListFieldTexts(TStrings* list, TppFieldText text);
  // The first field whose text is the one asked for, case aside.
  TppField* FindFieldByText(const String& wanted, TppFieldText text);
  // Moves to a cached detail index so that the cursor stands on that record, for a walk
  // forward (from the range's first record) or backward (from its last).
  void JumpTo(Integer recordIndex, bool forward);

  std::vector<TppMasterFieldLink*> links_;
  TppField* currentField_ = nullptr;
  String masterFieldLinksText_;
  bool autoCreateFields_ = true;
  bool fieldsStale_ = true;
  bool creatingFields_ = false;
};
