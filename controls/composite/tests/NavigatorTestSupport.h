// The navigator's test fixture: a form with a navigator bound to a real table of six employees
// (E01 to E06 in record order), and dialog classes a test registers under the names the
// navigator looks up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBNavigator.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

// A dialog that counts its runs; the base of the dialogs registered under the navigator's names.
class TCountingNavDialog : public TwwCustomDialog {
  KOVAR_CLASS(TCountingNavDialog, TwwCustomDialog)
  explicit TCountingNavDialog(TComponent* AOwner) : TwwCustomDialog(AOwner) {}
  bool Execute() override {
    ++Runs;
    return false;
  }
  TDataSet* GetPrimaryDataSet() override { return dataSource_ ? dataSource_->DataSet() : searchTable_; }
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* Value) { dataSource_ = Value; }
  TDataSet* SearchTable() const { return searchTable_; }
  void SetSearchTable(TDataSet* Value) { searchTable_ = Value; }
  int Runs = 0;
  static void Publish(TPublisher<TCountingNavDialog>& p) {
    p.Property("DataSource", &TCountingNavDialog::DataSource, &TCountingNavDialog::SetDataSource);
    p.Property("SearchTable", &TCountingNavDialog::SearchTable, &TCountingNavDialog::SetSearchTable);
  }

 private:
  TDataSource* dataSource_ = nullptr;
  TDataSet* searchTable_ = nullptr;
};

class TCountingLocateDialog : public TCountingNavDialog {
  KOVAR_CLASS(TCountingLocateDialog, TCountingNavDialog)
  explicit TCountingLocateDialog(TComponent* AOwner) : TCountingNavDialog(AOwner) {}
};
class TCountingSearchDialog : public TCountingNavDialog {
  KOVAR_CLASS(TCountingSearchDialog, TCountingNavDialog)
  explicit TCountingSearchDialog(TComponent* AOwner) : TCountingNavDialog(AOwner) {}
};

// For the length of a test, Cls answers to Name in the class registry; whatever answered
// before comes back afterwards.
class NavDialogClassScope {
 public:
  NavDialogClassScope(TClass Cls, const String& Name) : cls_(Cls), saved_(GetClass(Name)) {
    if (saved_) UnRegisterClass(saved_);
    RegisterClassAlias(Cls, Name);
  }
  ~NavDialogClassScope() {
    UnRegisterClass(cls_);
    if (saved_) RegisterClass(saved_);
  }
  NavDialogClassScope(const NavDialogClassScope&) = delete;
  NavDialogClassScope& operator=(const NavDialogClassScope&) = delete;

 private:
  TClass cls_;
  TClass saved_;
};

class NavigatorFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    CreateEmployees();
    table = Table("EMP");
    table->Open();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(table.get());
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 300);
    nav = new TwwDBNavigator(form.get());
    nav->SetParent(form.get());
  }
  void TearDown() override {
    form.reset();
    source.reset();
    table.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  // The navigator on the table with its 14 default buttons.
  void Bind() {
    nav->SetDataSource(source.get());
    nav->Buttons()->AddDefaultButtons();
  }
  TwwNavButton* ButtonOf(TwwNavButtonStyle Style) const {
    for (Integer i = 0; i < nav->Buttons()->Count(); ++i)
      if (nav->Buttons()->Items(i)->Style() == Style) return nav->Buttons()->Items(i);
    return nullptr;
  }
  std::set<TwwNavButtonStyle> EnabledStyles() const {
    std::set<TwwNavButtonStyle> enabled;
    for (Integer i = 0; i < nav->Buttons()->Count(); ++i)
      if (nav->Buttons()->Items(i)->Enabled()) enabled.insert(nav->Buttons()->Items(i)->Style());
    return enabled;
  }
  String Code() const { return table->FieldByName("CODE")->AsString(); }

  std::unique_ptr<TTable> table;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> form;
  TwwDBNavigator* nav = nullptr;
};
