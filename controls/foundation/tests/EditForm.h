// A form for the library's edit tests over the settings fixture's table folder: a plain edit to
// leave to, and the table and data source bound edits use, freed before the folder goes.
#pragma once

#include <memory>

#include "controls/foundation/tests/SettingsTable.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"

class EditFormFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 21);
  }
  void TearDown() override {
    form.reset();
    source.reset();
    table.reset();
    SettingsFixture::TearDown();
  }
  // Opens the folder's table Name behind the data source.
  void OpenSource(const char* Name) {
    table = SettingsTable(Name);
    table->Open();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetName("DataSource1");
    source->SetDataSet(table.get());
  }
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
  std::unique_ptr<TSettingsTable> table;
  std::unique_ptr<TDataSource> source;
};
