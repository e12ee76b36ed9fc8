// A dataset class the library does not know, over the database layer's table, that publishes
// the per-field setting lists and events by the names the library reads; an edit bound to a
// field that takes the focus when the field asks; and a table folder with the tables the
// tests read.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "adsdb/tests/AdsFixture.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/PictureMaskLines.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/StringList.h"

// Owns its four setting lists, which exist from construction on, so the getters have a list to
// return even on a fresh table. The lists, the filter options and the event are reached through
// the published names as well as through the methods; posting a record is the one place where the
// class itself acts on its settings.
class TSettingsTable : public TAdsTable {
  KOVAR_CLASS(TSettingsTable, TAdsTable)
 public:
  explicit TSettingsTable(TComponent* AOwner = nullptr) : TAdsTable(AOwner) {}

  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  // The pointer passed in is not kept: Assign fills the list the table already owns, so a pointer
  // obtained from PictureMasks earlier stays valid. The other three list setters work the same
  // way.
  void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }
  TStrings* ControlType() const { return controlType_.get(); }
  void SetControlType(TStrings* value) { controlType_->Assign(value); }
  TStrings* LookupFields() const { return lookupFields_.get(); }
  void SetLookupFields(TStrings* value) { lookupFields_->Assign(value); }
  TStrings* LookupLinks() const { return lookupLinks_.get(); }
  void SetLookupLinks(TStrings* value) { lookupLinks_->Assign(value); }
  TwwOnFilterOptions OnFilterOptions() const { return onFilterOptions_; }
  void SetOnFilterOptions(TwwOnFilterOptions value) { onFilterOptions_ = value; }
  TwwInvalidValueEvent OnInvalidValue;

  static void Publish(TPublisher<TSettingsTable>& p) {
    p.Property("PictureMasks", &TSettingsTable::PictureMasks, &TSettingsTable::SetPictureMasks);
    p.Property("ControlType", &TSettingsTable::ControlType, &TSettingsTable::SetControlType);
    p.Property("LookupFields", &TSettingsTable::LookupFields, &TSettingsTable::SetLookupFields);
    p.Property("LookupLinks", &TSettingsTable::LookupLinks, &TSettingsTable::SetLookupLinks);
    // The declared default repeats the set onFilterOptions_ starts with. Change both together, or
    // a fresh table would no longer stand at its own declared default.
    p.Property("OnFilterOptions", &TSettingsTable::OnFilterOptions, &TSettingsTable::SetOnFilterOptions)
        .Default(TwwOnFilterOptions{ofoEnabled, ofoShowHourGlass});
    p.Property("OnInvalidValue", &TSettingsTable::OnInvalidValue);
  }

 protected:
  // The masks are checked before the inherited step, so an exception from the check leaves this
  // method before inherited::DoBeforePost is reached. OnInvalidValue is handed along for the check
  // to report through.
  void DoBeforePost() override {
    ValidatePictureMasks(this, OnInvalidValue);
    inherited::DoBeforePost();
  }

 private:
  std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> controlType_ = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> lookupFields_ = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> lookupLinks_ = std::make_unique<TStringList>();
  TwwOnFilterOptions onFilterOptions_{ofoEnabled, ofoShowHourGlass};
};

// Records each field OnInvalidValue is told of.
class TInvalidValueLog : public TObject {
 public:
  // Calls are kept in the order they arrive, repeats included. The pairs hold plain pointers, so
  // read them while the dataset and its fields still exist.
  std::vector<std::pair<TDataSet*, TField*>> Calls;
  void Record(TDataSet* DataSet, TField* Field) { Calls.emplace_back(DataSet, Field); }
  // The event is bound to this object, so the log has to outlive the table it is assigned to, or
  // the event has to be cleared first.
  TwwInvalidValueEvent Handler() { return TwwInvalidValueEvent(this, &TInvalidValueLog::Record); }
};

// An edit that shows one field: it publishes DataSource and DataField and takes the focus
// when its field asks for it.
class TFieldEdit : public TEdit {
  KOVAR_CLASS(TFieldEdit, TEdit)
 public:
  // link_ is built by its member initializer before this body runs, so the event can be set here.
  // It is bound to this edit, which owns the link.
  explicit TFieldEdit(TComponent* AOwner) : TEdit(AOwner) {
    link_->OnFocusControl = TNotifyEvent(this, &TFieldEdit::FieldAsksForFocus);
  }

  // The binding lives in link_ alone; the edit keeps no copy of the source or the field name that
  // could drift from it.
  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* value) { link_->SetDataSource(value); }
  const String& DataField() const { return link_->FieldName(); }
  void SetDataField(const String& value) { link_->SetFieldName(value); }

  // The two switches and the mask list are independent: setting one leaves the others as they
  // were.
  bool PictureMaskFromDataSet() const { return pictureMaskFromDataSet_; }
  void SetPictureMaskFromDataSet(bool value) { pictureMaskFromDataSet_ = value; }
  bool ControlInfoInDataSet() const { return controlInfoInDataSet_; }
  void SetControlInfoInDataSet(bool value) { controlInfoInDataSet_ = value; }
  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }

  static void Publish(TPublisher<TFieldEdit>& p) {
    p.Property("DataSource", &TFieldEdit::DataSource, &TFieldEdit::SetDataSource);
    p.Property("DataField", &TFieldEdit::DataField, &TFieldEdit::SetDataField);
    p.Property("PictureMaskFromDataSet", &TFieldEdit::PictureMaskFromDataSet, &TFieldEdit::SetPictureMaskFromDataSet)
        .Default(true);
    p.Property("ControlInfoInDataSet", &TFieldEdit::ControlInfoInDataSet, &TFieldEdit::SetControlInfoInDataSet)
        .Default(true);
    p.Property("PictureMasks", &TFieldEdit::PictureMasks, &TFieldEdit::SetPictureMasks);
  }

 private:
  // The sender is ignored, since the link belongs to this one edit and the focus can go nowhere
  // else.
  void FieldAsksForFocus(TObject*) { SetFocus(); }
  // Both switches start as true to agree with the defaults declared in Publish.
  bool pictureMaskFromDataSet_ = true;
  bool controlInfoInDataSet_ = true;
  std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
  // Declared last, so it is destroyed first: the link is gone before the mask list and before the
  // TEdit part is torn down.
  std::unique_ptr<TFieldDataLink> link_ = std::make_unique<TFieldDataLink>();
};

// ITEMS: CODE (8 characters), NAME (12), QTY (integer), two rows. ABC: integers A, B, C, one row.
class SettingsFixture : public AdsFixture {
 protected:
  // The base SetUp runs first because Create and RawOpen work on what it prepares. A failed
  // assertion here ends SetUp, and the test body is then not run.
  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition items;
    items.AddField("CODE", ADS_STRING, 8).AddField("NAME", ADS_STRING, 12).AddField("QTY", ADS_INTEGER);
    Create("ITEMS", items);
    ADSHANDLE raw = RawOpen("ITEMS");
    for (const char* code : {"ABC", "XYZ"}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", code);
      Text(raw, "NAME", "N");
      // Both rows get NAME "N" and QTY 1, so CODE is what tells them apart.
      Raw(raw, "QTY", Le32(1));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    TableDefinition abc;
    abc.AddField("A", ADS_INTEGER).AddField("B", ADS_INTEGER).AddField("C", ADS_INTEGER);
    Create("ABC", abc);
  }

  // Returns the table closed and without an owner, so a test can fill the setting lists before it
  // opens the table. The component name is the same for each call; a test that needs two tables
  // told apart has to rename one.
  std::unique_ptr<TSettingsTable> SettingsTable(const char* name) {
    auto table = std::make_unique<TSettingsTable>();
    table->SetName("Settings1");
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    return table;
  }
};
