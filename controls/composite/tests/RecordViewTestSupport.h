// The record view's fixture: a real table of one record (two short texts, a memo, a date, a
// one-letter flag and a memo holding rich text) behind a view, a fixed 1024×768 work area, and
// a runner that hands the shown form to the test through the modal responder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/RecordViewDialog.h"
#include "controls/composite/tests/DialogRunSupport.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

class RecordViewFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 768));
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6)
        .AddField("NAME", ADS_STRING, 20)
        .AddField("NOTES", ADS_MEMO)
        .AddField("HIRED", ADS_DATE)
        .AddField("ACTIVE", ADS_STRING, 1)
        .AddField("LETTER", ADS_MEMO);
    Create("REC", d);
    table = std::make_unique<TwwTable>();
    table->SetDatabaseName(folder);
    table->SetTableName("REC");
    table->Open();
    table->Append();
    table->FieldByName("CODE")->SetAsString("A1");
    table->FieldByName("NAME")->SetAsString("Smith");
    table->FieldByName("NOTES")->SetAsString("first\r\nsecond");
    table->FieldByName("ACTIVE")->SetAsString("N");
    table->FieldByName("LETTER")->SetAsString("{\\rtf1\\ansi Dear {\\b reader}\\par}");
    table->Post();
    table->First();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(table.get());
    owner = std::make_unique<TForm>(nullptr);
    dialog = new TwwRecordViewDialog(owner.get());
    dialog->SetDataSource(source.get());
  }
  void TearDown() override {
    owner.reset();
    source.reset();
    table.reset();
    TestKit::ProcessMessages();
    ResetScreenSizeForTest();
    TableFixture::TearDown();
  }
  // Shows only the fields the lines name: "FIELD\twidth\tlabel" each.
  void Select(const std::vector<String>& lines) {
    dialog->Selected()->Clear();
    for (const String& line : lines) dialog->Selected()->Add(line);
  }
  // Executes the view; User acts on the shown form, which is cancelled when left open.
  bool Run(const std::function<void(TwwRecordViewForm*)>& User) {
    return RunDialogWithUser<TwwRecordViewForm>(dialog, messages, shown, User, [](TwwRecordViewForm* form) {
      form->SetModalResult(mrCancel);
    });
  }
  // The field as a fresh reader of the table finds it.
  String StoredValue(const char* field) {
    TwwTable reader;
    reader.SetDatabaseName(folder);
    reader.SetTableName("REC");
    reader.Open();
    return reader.FieldByName(field)->AsString();
  }

  std::unique_ptr<TwwTable> table;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> owner;
  TwwRecordViewDialog* dialog = nullptr;
  std::vector<String> messages;
  std::vector<TwwRecordViewForm*> shown;
};
