// The data workspace's new and edit commands, headless: the New dialog is a small form of the
// tests' own registered for TppCustomNewDialog, which records the galleries the manager filled
// and answers as a user's choice would; data wizards of the tests' own ask for their view and
// finish, cancel or choose a next step.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <functional>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/dataaccess/ADSQueryDataView.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/BDEQueryDataView.h"
#include "report/dataaccess/BDESession.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataViewClassRegistry.h"
#include "report/dataaccess/design/DataWizard.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Report.h"
#include "report/foundation/DialogOperations.h"

namespace {

// What the New dialog saw and what the user picks there.
struct NewDialogScript {
  // Appended to at every showing, so a test that opens the dialog more than once must clear them
  // before it compares.
  std::vector<String> wizards, templates;
  int shown = 0;
  // The entry chosen: a wizard class or a view class; none cancels.
  std::function<TObject*(TStrings* aWizards, TStrings* aTemplates)> choose;
};
// The library creates the dialog from its registered class, so a script can't be passed to the
// constructor; the form finds it here. The fixture sets the pointer and clears it again, as the
// script is one of its members.
NewDialogScript* gNewDialog = nullptr;

class TTestNewDialog : public TppCustomNewDialog {
  KOVAR_CLASS(TTestNewDialog, TppCustomNewDialog)
  using OwnerType = TComponent;
  explicit TTestNewDialog(TComponent* aOwner) : TppCustomNewDialog(aOwner) {}
  TObject* GetSelection() override { return selection_; }
  TStrings* GetWizardClasses() override { return &wizards_; }
  TStrings* GetTemplateClasses() override { return &templates_; }
  // Assign copies the strings with their objects, so the dialog works on lists of its own, and the
  // objects are what a selection is taken from.
  void SetWizardClasses(TStrings* aClasses) override { wizards_.Assign(aClasses); }
  void SetTemplateClasses(TStrings* aClasses) override { templates_.Assign(aClasses); }
  // The manager shows it; the script answers.
  void Answer() {
    ++gNewDialog->shown;
    for (int i = 0; i < wizards_.Count(); ++i) gNewDialog->wizards.push_back(wizards_[i]);
    for (int i = 0; i < templates_.Count(); ++i) gNewDialog->templates.push_back(templates_[i]);
    // An empty function stands for a user who cancels: the selection stays null and the modal
    // result becomes mrCancel.
    selection_ = gNewDialog->choose ? gNewDialog->choose(&wizards_, &templates_) : nullptr;
    SetModalResult(selection_ ? mrOk : mrCancel);
  }

 private:
  TStringList wizards_, templates_;
  TObject* selection_ = nullptr;
};

// How the tests' wizards run.
struct WizardScript {
  bool finish = true;
  // Handed to SetResultKind on finishing. In the tests below, 1 leads on to the view's designer
  // and 2 to the preview.
  Byte nextStep = 0;
  int runs = 0;
  // 255 is none of the tools expected below, so a value never set by a run can't be taken for the
  // 0 of a new view.
  Byte initialTool = 255;
  // Not owned. After a cancelled run the view has been freed, and the pointer may then be compared
  // with null but not followed.
  TdaDataView* given = nullptr;
  // The wizard names its view's pipeline, then asks whether each name may be taken.
  String ownPipelineName;
  std::vector<String> namesToCheck;
  std::vector<bool> namesValid;
  // Kept for comparing addresses and classes, which tells whether a wizard was reused, newly made
  // or placed on the form.
  const TdaCustomDataWizard* lastWizard = nullptr;
};
// Shared by all the test wizards, since the manager makes them itself and a test has no hold on
// the instance. Being global, it must be reset for each test.
WizardScript gWizard;

class TTestDataWizard : public TdaCustomDataWizard {
  KOVAR_CLASS(TTestDataWizard, TdaCustomDataWizard)
  using OwnerType = TComponent;
  using TdaCustomDataWizard::TdaCustomDataWizard;
  // Plays a whole session in one call: it notes the tool it was opened with, asks the manager for
  // a view, fills and names the pipeline, checks names and returns as if finished or cancelled.
  // Tests steer it through gWizard and read the outcome there.
  bool Execute() override {
    ++gWizard.runs;
    gWizard.lastWizard = this;
    gWizard.initialTool = InitialTool;
    // The argument is filled in by whoever handles the request. It stays null when the session has
    // no fitting view class, which is why the steps below test it first.
    DoGetDataView(gWizard.given);
    // As a query wizard finishes: the view gets its pipeline.
    if (auto* view = dynamic_cast<TdaCustomDataView*>(gWizard.given); view && view->GetDataPipelineCount() == 0)
      view->CreateDefaults();
    if (gWizard.given && !gWizard.ownPipelineName.empty())
      gWizard.given->GetDataPipeline(0)->SetUserName(gWizard.ownPipelineName);
    gWizard.namesValid.clear();
    // Runs after the pipeline was named, so the view's own name is already in use when it is
    // checked.
    for (const String& name : gWizard.namesToCheck) {
      bool valid = false;
      DoValidateName(name, valid);
      gWizard.namesValid.push_back(valid);
    }
    // A cancelled run sets no next step, so nothing is opened after it.
    if (gWizard.finish) SetResultKind(gWizard.nextStep);
    return gWizard.finish;
  }
  TdaDataView* GetDataView() override { return gWizard.given; }
  // The manager copies this name into the new view's database settings, where a test below looks
  // for it.
  String GetDataName() override { return "Desk"; }
};

// Each expansion is a class with its own StaticClass. The description is the text shown in the
// gallery, and the view class decides which sessions the wizard is offered for.
#define TEST_WIZARD(Name, ViewClass, Description)                                    \
  class Name : public TTestDataWizard {                                              \
    KOVAR_CLASS(Name, TTestDataWizard)                                               \
    using OwnerType = TComponent;                                                    \
    using TTestDataWizard::TTestDataWizard;                                          \
    static String GetDescription(TClass) { return Description; }                     \
    TClass GetDataViewClass() const override { return ViewClass::StaticClass(); }    \
  };
TEST_WIZARD(TAnyQueryWizard, TdaQueryDataView, "Any query")
TEST_WIZARD(TADSOnlyWizard, TdaADSQueryDataView, "ADS query")
TEST_WIZARD(TBDEOnlyWizard, TdaBDEQueryDataView, "BDE query")

// A view of the ADS session whose designer is a data wizard, and a wizard that builds it.
class TDesignedADSView : public TdaADSQueryDataView {
  KOVAR_CLASS(TDesignedADSView, TdaADSQueryDataView)
  using OwnerType = TComponent;
  using TdaADSQueryDataView::TdaADSQueryDataView;
  // Names a class that is itself one of the data wizards, so opening this view's designer runs
  // TTestDataWizard::Execute a second time and can be counted.
  TClass GetDesignerClass() const override { return TADSOnlyWizard::StaticClass(); }
};
// Left out of Wizards(), because the other tests compare the gallery's entries exactly; the one
// test that needs it registers it and takes it out again.
TEST_WIZARD(TDesignedWizard, TDesignedADSView, "Designed query")
#undef TEST_WIZARD

// The preview form records the view it was shown for.
TdaCustomDataView* gPreviewed = nullptr;
class TRecordingPreview : public TdaCustomPreviewDataDialog {
  KOVAR_CLASS(TRecordingPreview, TdaCustomPreviewDataDialog)
  using OwnerType = TComponent;
  using TdaCustomPreviewDataDialog::TdaCustomPreviewDataDialog;
};

class DataWizardManagerTest : public testing::Test {
 protected:
  DataWizardManagerTest()
      : responder_([](TModalRequest& r) {
          if (auto* dialog = dynamic_cast<TTestNewDialog*>(r.Subject)) dialog->Answer();
          if (auto* preview = dynamic_cast<TRecordingPreview*>(r.Subject)) {
            gPreviewed = preview->DataView();
            preview->SetModalResult(mrOk);
          }
        }) {
    EnsureGuiApplication();
    gNewDialog = &newDialog;
    // The script is global and would otherwise carry the previous test's runs and pointers into
    // this one.
    gWizard = WizardScript();
    gPreviewed = nullptr;
    RegisterReplaceableForm(TppCustomNewDialog::StaticClass(), TTestNewDialog::StaticClass());
    RegisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), TRecordingPreview::StaticClass());
    // Registration order is the order in which the gallery lists the wizards, and the tests
    // compare it.
    for (TppWizardClass wizard : Wizards()) RegisterDataWizard(wizard);
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    module = static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
    manager->SetDataModule(module);
    settings.SetSessionType("ADSSession");
    manager->SetDataSettings(&settings);
  }
  ~DataWizardManagerTest() override {
    // The manager goes first, while the form with its report and module still exists. The classes
    // are unregistered after the objects made from them have gone.
    manager.reset();
    form.reset();
    for (TppWizardClass wizard : Wizards()) UnregisterDataWizard(wizard);
    UnregisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass());
    UnregisterReplaceableForm(TppCustomNewDialog::StaticClass());
    gNewDialog = nullptr;
  }
  static std::vector<TppWizardClass> Wizards() {
    return {ppWizardClass<TAnyQueryWizard>(), ppWizardClass<TBDEOnlyWizard>(), ppWizardClass<TADSOnlyWizard>()};
  }
  // Picks the wizard of that description, or the view class of that name.
  static TObject* Pick(TStrings* aList, const String& aText) {
    // ASSERT can't be used in a function that returns a value, so a missing entry is reported and
    // null returned, which the dialog then treats as a cancel.
    const int at = aList->IndexOf(aText);
    EXPECT_GE(at, 0) << aText;
    return at >= 0 ? aList->Objects(at) : nullptr;
  }
  void ChooseWizard(const String& aDescription) {
    // The text is captured by value, because the function runs later, when the dialog is shown,
    // and the argument may be gone by then.
    newDialog.choose = [aDescription](TStrings* w, TStrings*) { return Pick(w, aDescription); };
  }
  void ChooseTemplate(const String& aClassName) {
    newDialog.choose = [aClassName](TStrings*, TStrings* t) { return Pick(t, aClassName); };
  }

  NewDialogScript newDialog;
  TModalResponderScope responder_;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report = nullptr;
  TdaDataModule* module = nullptr;
  TppDataSettings settings{nullptr};
  std::unique_ptr<TdaDataWizardManager> manager = std::make_unique<TdaDataWizardManager>(nullptr);
};

}  // namespace

TEST_F(DataWizardManagerTest, TheRegistryOffersTheSessionsAndTheWizardsThatSuitOne) {
  TStringList list;
  GetSessionTypeNames(&list);
  // Fatal, because the index is used for Objects below and would be -1 for a missing session.
  ASSERT_GE(list.IndexOf("ADSSession"), 0);
  ASSERT_GE(list.IndexOf("BDESession"), 0);
  EXPECT_EQ(daDataViewClassOf(list.Objects(list.IndexOf("ADSSession"))), TdaADSSession::StaticClass());
  EXPECT_EQ(daDataViewClassOf(list.Objects(list.IndexOf("BDESession"))), TdaBDESession::StaticClass());

  GetDataViewClassesForSession(TdaBDESession::StaticClass(), &list);
  EXPECT_EQ(list.Text(), "TdaBDEQueryDataView\r\n");
  // In registration order, after the library's own query wizard and designer; the BDE view class
  // does not descend from the ADS one.
  GetDataWizards(TdaADSSession::StaticClass(), &list);
  // The BDE wizard was registered between the other two and is filtered out here, which leaves
  // "ADS query" at index 3, counted from zero.
  EXPECT_EQ(list.Text(), "Query Wizard\r\nQuery Designer\r\nAny query\r\nADS query\r\n");
  EXPECT_EQ(ppWizardClassOfEntry(&list, 3), ppWizardClass<TADSOnlyWizard>());
  GetDataWizards(TdaBDESession::StaticClass(), &list);
  EXPECT_EQ(list.Text(), "Query Wizard\r\nQuery Designer\r\nAny query\r\nBDE query\r\n");
  // TAnyQueryWizard names the general TdaQueryDataView, and the session supplies the concrete
  // class descended from it. A wizard bound to the BDE class finds no match among the ADS classes
  // and gets null.
  EXPECT_EQ(FindDataViewClassForWizard(TdaADSSession::StaticClass(), TAnyQueryWizard::StaticClass()),
            TdaADSQueryDataView::StaticClass());
  EXPECT_EQ(FindDataViewClassForWizard(TdaADSSession::StaticClass(), TBDEOnlyWizard::StaticClass()), nullptr);
}

TEST_F(DataWizardManagerTest, AWizardChosenInTheNewDialogFillsANewViewOfItsSession) {
  ChooseWizard("ADS query");
  TdaDataView* made = nullptr;
  // The dialog's choice runs the wizard, the wizard asks the manager for a view, and that same
  // view comes back through made.
  ASSERT_TRUE(manager->NewDataView(made));
  EXPECT_EQ(newDialog.shown, 1);
  EXPECT_EQ(newDialog.wizards, (std::vector<String>{"Query Wizard", "Query Designer", "Any query", "ADS query"}));
  EXPECT_NE(std::find(newDialog.templates.begin(), newDialog.templates.end(), "TdaADSQueryDataView"),
            newDialog.templates.end());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, gWizard.given);
  EXPECT_EQ(made->ClassType(), TdaADSQueryDataView::StaticClass());
  // Owner and parent differ: the form owns the view as a component, while the data module lists it
  // as a child.
  EXPECT_EQ(made->Owner(), form.get());
  EXPECT_EQ(made->Parent(), module);
  EXPECT_FALSE(made->Name().empty());
  auto* view = static_cast<TdaCustomDataView*>(made);
  EXPECT_EQ(view->Template()->DatabaseSettings()->Name(), "Desk");
  EXPECT_EQ(gWizard.initialTool, 0);
  // The current view lasts only as long as the run and is cleared once the command is over.
  EXPECT_EQ(manager->CurrentDataView(), nullptr);
  // The wizard stays the manager's and serves the next run.
  ASSERT_EQ(manager->Wizards().size(), 1u);
  const TdaCustomDataWizard* first = gWizard.lastWizard;
  ASSERT_TRUE(manager->NewDataView(made));
  // The same address as before: the second run reuses the instance, yet makes a view of its own
  // with a different name.
  EXPECT_EQ(gWizard.lastWizard, first);
  EXPECT_EQ(module->DataViewCount(), 2);
  EXPECT_NE(module->GetDataView(0)->Name(), module->GetDataView(1)->Name());
}

TEST_F(DataWizardManagerTest, ACancelledWizardOrOneWithoutAViewClassLeavesNoView) {
  struct Case {
    const char* session;
    bool finish;
  };
  // Two ways to end without a view: the wizard cancels after it was given one, or it finishes
  // although the session could give it none.
  for (const Case& c : {Case{"ADSSession", false}, Case{"NoSuchSession", true}}) {
    settings.SetSessionType(c.session);
    manager->SetDataSettings(&settings);
    gWizard = WizardScript();
    gWizard.finish = c.finish;
    // The wizard is run anyway, though an unknown session offers none.
    newDialog.choose = [](TStrings*, TStrings*) {
      return const_cast<TppWizardClassInfo*>(ppWizardClass<TAnyQueryWizard>());
    };
    // Cleared in each round, so that the check after the loop sees only what the unknown session
    // offered.
    newDialog.wizards.clear();
    // A non-null value that points nowhere proves that failure overwrites the caller's pointer
    // with null; it is compared and not followed.
    TdaDataView* made = reinterpret_cast<TdaDataView*>(1);
    EXPECT_FALSE(manager->NewDataView(made)) << c.session;
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(gWizard.runs, 1);
    EXPECT_EQ(module->DataViewCount(), 0) << c.session;
    if (!c.finish) {
      EXPECT_NE(gWizard.given, nullptr) << "the view it had asked for was made, then freed";
    } else {
      EXPECT_EQ(gWizard.given, nullptr) << "no view class for the session";
    }
  }
  EXPECT_TRUE(newDialog.wizards.empty()) << "no wizard suits a session without view classes";
  // Cancelling the New dialog makes nothing.
  newDialog.choose = nullptr;
  TdaDataView* made = nullptr;
  EXPECT_FALSE(manager->NewDataView(made));
  // Still the 1 left by the last round of the loop: after a cancelled dialog no wizard was run.
  EXPECT_EQ(gWizard.runs, 1);
}

TEST_F(DataWizardManagerTest, AViewClassChosenIsCreatedWithItsDefaultPipeline) {
  ChooseTemplate("TdaADSQueryDataView");
  TdaDataView* made = nullptr;
  ASSERT_TRUE(manager->NewDataView(made));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), module);
  // No wizard ran to call CreateDefaults here, so the one pipeline comes from the manager's own
  // path for a chosen class.
  EXPECT_EQ(made->GetDataPipelineCount(), 1);
  EXPECT_EQ(gWizard.runs, 0);
  EXPECT_EQ(gPreviewed, nullptr);
}

// The designer's own gallery: each view class shows its caption and the data view picture.
TEST_F(DataWizardManagerTest, TheGalleryShowsTheViewClassesAndMakesTheOneChosenThere) {
  // Puts the real dialog in place of the test one for this test. The fixture's destructor
  // unregisters by the base class, so it needs no undoing here.
  RegisterReplaceableForm(TppCustomNewDialog::StaticClass(), TppNewDialog::StaticClass());
  int shown = 0;
  // The fixture's responder looks for TTestNewDialog and ignores this form, so the lambda has to
  // do the user's part itself.
  TModalResponderScope user([&shown](TModalRequest& r) {
    auto* d = dynamic_cast<TppNewDialog*>(r.Subject);
    if (!d) return;
    ++shown;
    std::vector<String> wizards, templates;
    for (int i = 0; i < d->lvwWizards->Items()->Count(); ++i) wizards.push_back(d->lvwWizards->Items()->Item(i)->Caption());
    for (int i = 0; i < d->lvwTemplates->Items()->Count(); ++i)
      templates.push_back(d->lvwTemplates->Items()->Item(i)->Caption());
    EXPECT_EQ(wizards, (std::vector<String>{"Query Wizard", "Query Designer", "Any query", "ADS query"}));
    // Only the wizards are narrowed to the session; the view classes of both sessions are on
    // offer.
    EXPECT_EQ(templates, (std::vector<String>{"TdaADSQueryDataView", "TdaBDEQueryDataView"}));
    // The picture by hand: white (transparent) around a window with a navy title bar and a
    // teal key on its first field row.
    ASSERT_EQ(d->imlTemplates->Count(), 2);
    for (Integer i = 0; i < 2; ++i) {
      const QImage& picture = d->imlTemplates->ImageData(i);
      // The surround is told by its alpha of 0, not by its colour, since white is the transparent
      // colour of the picture.
      EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << i;
      EXPECT_EQ(picture.pixel(10, 7), qRgb(0, 0, 128)) << i;
      EXPECT_EQ(picture.pixel(7, 13), qRgb(0, 128, 128)) << i;
      EXPECT_EQ(picture.pixel(15, 21), qRgb(128, 128, 128)) << i;
    }
    d->pgcNew->SetActivePage(d->tshTemplates);
    TestKit::ProcessMessages();
    d->lvwTemplates->SetSelected(d->lvwTemplates->Items()->Item(1));
    TestKit::Click(d->btnOK);
  });
  settings.SetSessionType("ADSSession");
  TdaDataView* made = nullptr;
  ASSERT_TRUE(manager->NewDataView(made));
  EXPECT_EQ(shown, 1);
  // Item 1 was the BDE class, and it is made although the settings name the ADS session: a
  // directly chosen class isn't held to the session.
  EXPECT_NE(dynamic_cast<TdaBDEQueryDataView*>(made), nullptr);
  EXPECT_EQ(made->Parent(), module);
  EXPECT_EQ(gWizard.runs, 0);
}

TEST_F(DataWizardManagerTest, APlacedWizardComponentIsUsedInsteadOfANewOne) {
  // The form owns it, and that is where the manager finds a component of the chosen class before
  // it would create one.
  auto* placed = new TADSOnlyWizard(form.get());
  placed->SetName("PlacedWizard");
  ChooseWizard("ADS query");
  TdaDataView* made = nullptr;
  ASSERT_TRUE(manager->NewDataView(made));
  EXPECT_EQ(gWizard.lastWizard, placed);
  // Freed by its owner, it leaves the manager's list.
  delete placed;
  EXPECT_TRUE(manager->Wizards().empty());
}

TEST_F(DataWizardManagerTest, TheNextStepOpensTheDesignerOrThePreview) {
  // The view class must be known as well as its wizard, as the manager looks up the class to
  // create by session and wizard.
  TdaDataViewClassList::Instance().Add(TDesignedADSView::StaticClass());
  RegisterDataWizard(ppWizardClass<TDesignedWizard>());
  // 2: the preview form is shown for the new view.
  ChooseWizard("ADS query");
  gWizard.nextStep = 2;
  TdaDataView* made = nullptr;
  ASSERT_TRUE(manager->NewDataView(made));
  EXPECT_EQ(gPreviewed, made);
  // 1: the new view's designer, itself a data wizard, runs on it.
  ChooseWizard("Designed query");
  // Resets the run count and the step. The choice of wizard is kept in newDialog and survives
  // this.
  gWizard = WizardScript();
  gWizard.nextStep = 1;
  ASSERT_TRUE(manager->NewDataView(made));
  ASSERT_EQ(made->ClassType(), TDesignedADSView::StaticClass());
  // Run 1 is TDesignedWizard making the view, run 2 its designer. The designer also ends with step
  // 1, yet the count stays at 2, so its result opens no further designer.
  EXPECT_EQ(gWizard.runs, 2);
  EXPECT_EQ(gWizard.lastWizard->ClassType(), TADSOnlyWizard::StaticClass());
  EXPECT_EQ(gWizard.given, made) << "the designer is handed the view it edits";
  // Editing opens on the view's tool, and a preview chosen there shows the view.
  auto* view = static_cast<TdaCustomDataView*>(made);
  view->SetSelectedTool(4);
  gWizard.nextStep = 2;
  gPreviewed = nullptr;
  // The view's designer class is run again, now opened on tool 4 instead of 0, which makes the
  // third run. Step 2 then leads to the preview, as it does for a new view.
  ASSERT_TRUE(manager->EditDataView(view));
  EXPECT_EQ(gWizard.runs, 3);
  EXPECT_EQ(gWizard.initialTool, 4);
  EXPECT_EQ(gPreviewed, view);
  UnregisterDataWizard(ppWizardClass<TDesignedWizard>());
  TdaDataViewClassList::Instance().Remove(TDesignedADSView::StaticClass());
}

TEST_F(DataWizardManagerTest, ValidatingANameAcceptsTheViewsOwnPipelineNameAndRefusesAnothers) {
  ChooseTemplate("TdaADSQueryDataView");
  TdaDataView* other = nullptr;
  ASSERT_TRUE(manager->NewDataView(other));
  // Gives the first view's pipeline a name that the second view's wizard will then find taken.
  other->GetDataPipeline(0)->SetUserName("Customers");
  ChooseWizard("ADS query");
  gWizard.ownPipelineName = "Orders";
  gWizard.namesToCheck = {"Orders", "Customers", "Items"};
  TdaDataView* made = nullptr;
  ASSERT_TRUE(manager->NewDataView(made));
  // Orders is already the name of the view's own pipeline and is accepted, Customers belongs to
  // the other view and is refused, and Items is free.
  EXPECT_EQ(gWizard.namesValid, (std::vector<bool>{true, false, true}));
}
