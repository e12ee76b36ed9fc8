// OnDestroy of forms and data modules runs while the whole object still exists: a handler of
// the subclass may call its virtual members and read its fields, whichever way it is freed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"

namespace {

// Checks destruction by having handlers and destructors write to one shared log, whose order and
// length the tests compare. The form and module classes take their OnDestroy handler from a layout
// text, so RegisterDyingClasses must register classes and texts before an instance is built.
// FormDestroyTest then frees an instance in each way of its table, and two separate tests cover a
// delayed release and a layout that fails.
std::vector<String>& DestroyLog() {
  static std::vector<String> log;
  return log;
}

class TDyingForm : public TForm {
  KOVAR_CLASS(TDyingForm, TForm)
  explicit TDyingForm(TComponent* AOwner) : TForm(AOwner) {}
  ~TDyingForm() override { DestroyLog().push_back("~TDyingForm"); }

  // Virtual and dependent on a field of this class, so the expected line can appear only while the
  // TDyingForm part is intact; after its destructor has run, neither would be usable.
  virtual String Farewell() const { return "form says " + Words; }
  String Words = "goodbye";

  void FormDestroy(TObject* Sender) {
    DestroyLog().push_back(Farewell() + (Sender == this ? " itself" : " for another"));
  }
  // Publishes the handler under the name that the layout's OnDestroy line uses to connect it.
  static void Publish(TPublisher<TDyingForm>& p) { p.Method("FormDestroy", &TDyingForm::FormDestroy); }
};

class TDyingModule : public TDataModule {
  KOVAR_CLASS(TDyingModule, TDataModule)
  explicit TDyingModule(TComponent* AOwner) : TDataModule(AOwner) {}
  ~TDyingModule() override { DestroyLog().push_back("~TDyingModule"); }

  virtual String Farewell() const { return "module says " + Words; }
  String Words = "farewell";

  void ModuleDestroy(TObject* Sender) {
    DestroyLog().push_back(Farewell() + (Sender == this ? " itself" : " for another"));
  }
  static void Publish(TPublisher<TDyingModule>& p) { p.Method("ModuleDestroy", &TDyingModule::ModuleDestroy); }
};

// A class below TDataModule without a stored layout: it cannot be built.
class TNoLayoutModule : public TDataModule {
  KOVAR_CLASS(TNoLayoutModule, TDataModule)
  explicit TNoLayoutModule(TComponent* AOwner) : TDataModule(AOwner) {}
  ~TNoLayoutModule() override { DestroyLog().push_back("~TNoLayoutModule"); }
  // Logs a line that must never appear, so a wrongly fired event would show up in the comparison.
  void ModuleDestroy(TObject*) { DestroyLog().push_back("OnDestroy"); }
};

const char* const kDyingFormText = R"(object DyingForm: TDyingForm
  Caption = 'Dying'
  ClientHeight = 40
  ClientWidth = 80
  OnDestroy = FormDestroy
end
)";

const char* const kDyingModuleText = R"(object DyingModule: TDyingModule
  OldCreateOrder = False
  OnDestroy = ModuleDestroy
  Left = 10
  Top = 10
  Height = 50
  Width = 60
end
)";

void RegisterDyingClasses() {
  // Each test calls this, but the registrations are made once per process.
  static bool done = false;
  if (done) return;
  done = true;
  EnsureQtApplication();
  RegisterClassesOf<TDyingForm, TDyingModule>();
  RegisterResourceText("TDyingForm", kDyingFormText);
  RegisterResourceText("TDyingModule", kDyingModuleText);
}

// Ways an owner lets go of a module it made: each gets the module fully built.
struct FreeCase {
  const char* Name;
  // The owner is passed by reference so that a case can free it in place of the module.
  std::function<void(TComponent* module, std::unique_ptr<TComponent>& owner)> Free;
};

// The first two ways delete the object while its owner lives on; TearDown frees the owner later,
// so the object must have left it by then.
const FreeCase kFreeCases[] = {
    {"UniquePtr", [](TComponent* m, auto&) { std::unique_ptr<TComponent> holder(m); }},
    {"DeleteThroughTObject", [](TComponent* m, auto&) { delete static_cast<TObject*>(m); }},
    {"OwnerFreed", [](TComponent*, auto& owner) { owner.reset(); }},
};

class FormDestroyTest : public ::testing::TestWithParam<FreeCase> {
 protected:
  void SetUp() override {
    RegisterDyingClasses();
    // The log outlives the individual tests, so lines of an earlier one have to go.
    DestroyLog().clear();
    owner_ = std::make_unique<TComponent>(nullptr);
  }
  void TearDown() override {
    owner_.reset();
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TComponent> owner_;
};

TEST_P(FormDestroyTest, FormHandlerSeesTheSubclassOnce) {
  TDyingForm* form = NewForm<TDyingForm>(owner_.get());
  // Without a connected handler the log could not show what the test is about, so it stops here.
  ASSERT_TRUE(form->OnDestroy.Assigned());
  const int forms = Screen->FormCount();
  // The form pointer is dead after this call; only the log and the screen's count are read.
  GetParam().Free(form, owner_);
  EXPECT_EQ(DestroyLog(), (std::vector<String>{"form says goodbye itself", "~TDyingForm"}));
  EXPECT_EQ(Screen->FormCount(), forms - 1);
}

TEST_P(FormDestroyTest, DataModuleHandlerSeesTheSubclassOnce) {
  TDyingModule* module = NewDataModule<TDyingModule>(owner_.get());
  ASSERT_TRUE(module->OnDestroy.Assigned());
  const int modules = Screen->DataModuleCount();
  GetParam().Free(module, owner_);
  EXPECT_EQ(DestroyLog(), (std::vector<String>{"module says farewell itself", "~TDyingModule"}));
  EXPECT_EQ(Screen->DataModuleCount(), modules - 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, FormDestroyTest, ::testing::ValuesIn(kFreeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FormDestroyRules, ReleasedFormFiresOnDestroyFromTheMessageLoop) {
  RegisterDyingClasses();
  DestroyLog().clear();
  TDyingForm* form = NewForm<TDyingForm>(nullptr);
  form->Show();
  form->Release();
  // Release has only queued the destruction; it takes place when the messages are processed below.
  EXPECT_TRUE(DestroyLog().empty());
  TestKit::ProcessMessages();
  EXPECT_EQ(DestroyLog(), (std::vector<String>{"form says goodbye itself", "~TDyingForm"}));
}

TEST(FormDestroyRules, ModuleWhoseLayoutFailedGetsNoOnDestroy) {
  RegisterDyingClasses();
  DestroyLog().clear();
  auto module = std::make_unique<TNoLayoutModule>(nullptr);
  // Connected by hand, so that silence means the event was held back and not that nobody listened.
  module->OnDestroy = TNotifyEvent(module.get(), &TNoLayoutModule::ModuleDestroy);
  // Called directly because make_unique runs only the constructor; this is the step that looks for
  // the layout.
  EXPECT_THROW(module->AfterConstruction(), EResNotFound);
  module.reset();
  EXPECT_EQ(DestroyLog(), (std::vector<String>{"~TNoLayoutModule"}));
}

}  // namespace
