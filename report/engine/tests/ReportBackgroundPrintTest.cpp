// A real report printed in the background: the worker makes a fresh form with the design-time
// layout, and the request's layout, carried through the report's template, replaces it, so
// that what the user changed at run time prints as in the foreground.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/components/ClassRegistry.h"
#include "platform/components/tests/StreamRoot.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/ReportRtti.h"
#include "report/engine/ChildReport.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalQueryForm.h"

namespace {

// A label of aOwner's in the band, 5 mm from the left and aTop down, that the layout stores.
TppLabel* AddStoredLabel(TComponent* aOwner, TppBand* aBand, const String& aName, const String& aCaption,
                         Integer aTop = 1000) {
  auto* label = new TppLabel(aOwner);
  label->SetName(aName);
  label->SetBand(aBand);
  label->SetCaption(aCaption);
  label->SetmmLeft(5000);
  label->SetmmTop(aTop);
  label->SetSave(true);
  aBand->SetSave(true);
  return label;
}

// The form a report lives on, with the layout its designer gave it: a title label showing the
// autosearch values, a footer label, and DesignFields autosearch fields. With AddFieldOnLoad,
// the form adds a criterion of its own whenever its report loads a layout.
class TLayoutForm : public TStreamRoot {
  KOVAR_CLASS(TLayoutForm, TStreamRoot)
  static inline int DesignFields = 0;
  static inline bool AddFieldOnLoad = false;

  explicit TLayoutForm(TComponent* aOwner = nullptr) : TStreamRoot(aOwner) {
    SetName("frmLayout");
    Report = new TppReport(this);
    Report->SetName("Report");
    Report->SetUnits(utMillimeters);
    auto* header = new TppHeaderBand(this);
    header->SetName("ppHeaderBand1");
    header->SetReport(Report);
    header->SetmmHeight(20000);
    auto* footer = new TppFooterBand(this);
    footer->SetName("ppFooterBand1");
    footer->SetReport(Report);
    footer->SetmmHeight(10000);
    AddStoredLabel(this, header, "lblTitle", "Design title")->OnGetText =
        TppGetTextEvent(this, &TLayoutForm::TitleGetText);
    AddStoredLabel(this, footer, "lblFooter", "Design footer");
    for (int i = 0; i < DesignFields; ++i)
      Report->CreateAutoSearchField("CUSTOMER", "NAME" + IntToStr(i), false, "design", soEqual, dtString, "Name");
    if (AddFieldOnLoad)
      Report->Template()->OnLoadFinish = [this](TComponent*) {
        Report->CreateAutoSearchField("CUSTOMER", "ZIP", false, "", soEqual, dtString, "Zip");
      };
  }

  void TitleGetText(TObject* Sender, String& Text) {
    (void)Sender;
    for (Integer i = 0; i < Report->GetAutoSearchFieldCount(); ++i)
      Text += " " + Report->GetAutoSearchField(i)->SearchExpression();
  }
  static void Publish(TPublisher<TLayoutForm>& p) { p.Method("TitleGetText", &TLayoutForm::TitleGetText); }

  TppReport* Report;
};

// A report whose detail holds a subreport. On a worker, the child's text waits until the GUI
// thread has posted its message, and the footer's text tells that the child is done.
class TSubReportForm : public TStreamRoot {
  KOVAR_CLASS(TSubReportForm, TStreamRoot)
  static inline std::atomic<bool> MessagePosted{false};
  static inline std::atomic<bool> ChildDone{false};

  explicit TSubReportForm(TComponent* aOwner = nullptr) : TStreamRoot(aOwner) {
    SetName("frmSubReport");
    Report = new TppReport(this);
    Report->SetName("Report");
    Report->SetUnits(utMillimeters);
    auto* detail = new TppDetailBand(this);
    detail->SetName("ppDetailBand1");
    detail->SetReport(Report);
    detail->SetmmHeight(20000);
    auto* footer = new TppFooterBand(this);
    footer->SetName("ppFooterBand1");
    footer->SetReport(Report);
    footer->SetmmHeight(10000);
    AddStoredLabel(this, footer, "lblFooter", "Main footer")->OnGetText =
        TppGetTextEvent(this, &TSubReportForm::FooterGetText);
    auto* subReport = new TppSubReport(this);
    subReport->SetName("ppSubReport1");
    subReport->SetBand(detail);
    subReport->CreateReport(Report);
    subReport->Report()->SetName("ppChildReport1");
    auto* childDetail = new TppDetailBand(this);
    childDetail->SetName("ppChildDetailBand1");
    childDetail->SetReport(subReport->Report());
    childDetail->SetmmHeight(10000);
    AddStoredLabel(this, childDetail, "lblChild", "Child text")->OnGetText =
        TppGetTextEvent(this, &TSubReportForm::ChildGetText);
  }

  void ChildGetText(TObject*, String&) {
    if (IsMainThread()) return;
    for (int wait = 0; wait < 2000 && !MessagePosted; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void FooterGetText(TObject*, String&) {
    if (!IsMainThread()) ChildDone = true;
  }
  static void Publish(TPublisher<TSubReportForm>& p) {
    p.Method("ChildGetText", &TSubReportForm::ChildGetText);
    p.Method("FooterGetText", &TSubReportForm::FooterGetText);
  }

  TppReport* Report;
};

// The threads a posted message was handled on.
struct TMessageThreads : TObject {
  static constexpr Cardinal kMessage = WM_USER + 164;
  std::mutex lock;
  std::vector<std::thread::id> threads;
  void Hook(TMsg& Msg, bool& Handled) {
    if (Msg.message != kMessage) return;
    Handled = true;
    std::lock_guard<std::mutex> guard(lock);
    threads.push_back(std::this_thread::get_id());
  }
};

// The application's message hook for a scope, the previous one restored after.
class TMessageHookScope {
 public:
  explicit TMessageHookScope(TMessageEvent Hook) : saved_(Application->OnMessage) { Application->OnMessage = Hook; }
  ~TMessageHookScope() { Application->OnMessage = saved_; }
  TMessageHookScope(const TMessageHookScope&) = delete;
  TMessageHookScope& operator=(const TMessageHookScope&) = delete;

 private:
  TMessageEvent saved_;
};

class ReportBackgroundPrintTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    static const bool registered = [] {
      RegisterJournalClasses();
      RegisterClass(TLayoutForm::StaticClass());
      RegisterClass(TSubReportForm::StaticClass());
      return true;
    }();
    (void)registered;
  }
  void SetUp() override {
    EnsureGuiApplication();
    ppInstallPrintFlow();
    RegisterReportDescriptions();
    manager = NewManagerKeepingErrors(errors);
    NewForm(0);
  }
  void TearDown() override {
    manager.reset();
    form.reset();
    TLayoutForm::DesignFields = 0;
    TLayoutForm::AddFieldOnLoad = false;
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
  }

  // The form the caller prints, and the design the worker's fresh one gets.
  void NewForm(int designFields) {
    form.reset();
    TLayoutForm::DesignFields = designFields;
    form = std::make_unique<TLayoutForm>();
    form->Report->SetDeviceType("TextFile");
    form->Report->SetShowPrintDialog(false);
    form->Report->SetShowCancelDialog(false);
    form->Report->SetShowAutoSearchDialog(false);
  }
  TppLabel* Label(const String& name) { return dynamic_cast<TppLabel*>(form->FindComponent(name)); }

  std::string Foreground(const String& file) {
    form->Report->SetTextFileName(folder.File(file));
    form->Report->Print();
    return ReadFixtureFile(folder.File(file));
  }
  std::string Background(const String& file) {
    manager->Print(form->Report, nullptr, "TextFile", "", folder.File(file));
    EXPECT_TRUE(PumpUntilPrinted(*manager));
    return ReadFixtureFile(folder.File(file));
  }

  TFixtureFolder folder{"report-background"};
  std::unique_ptr<TLayoutForm> form;
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(ReportBackgroundPrintTest, AReportChangedAtRunTimePrintsItsChangedLayoutInTheBackground) {
  const std::string design = Foreground("design.txt");
  ASSERT_NE(design.find("Design title"), std::string::npos) << design;

  // At run time: a caption changed and a label added.
  Label("lblTitle")->SetCaption("Run-time title");
  AddStoredLabel(form.get(), dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1")), "lblAdded",
                 "Added at run time", 8000);
  const std::string changed = Foreground("changed.txt");
  ASSERT_NE(changed, design);
  ASSERT_NE(changed.find("Added at run time"), std::string::npos) << changed;

  EXPECT_EQ(Background("background.txt"), changed);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The caller's report keeps its run-time layout and file name.
  EXPECT_NE(form->FindComponent("lblAdded"), nullptr);
  EXPECT_EQ(form->Report->TextFileName(), folder.File("changed.txt"));
}

// The layout carries the criteria; the fresh report's own (from its design) give way to them,
// and the values captured at request time fill them.
TEST_F(ReportBackgroundPrintTest, TheAutoSearchValuesSetAtRunTimeTravelToTheWorker) {
  struct Case {
    const char* name;
    int designFields;  // the worker's fresh report has these before its layout arrives
    int runFields;
  };
  for (const Case c : {Case{"values into the design's field", 1, 1}, Case{"more fields than the design's", 1, 2},
                       Case{"fields added to a report without", 0, 2}}) {
    SCOPED_TRACE(c.name);
    errors.clear();
    NewForm(c.designFields);
    for (int i = c.designFields; i < c.runFields; ++i)
      form->Report->CreateAutoSearchField("CUSTOMER", "CITY" + IntToStr(i), false, "", soEqual, dtString, "City");
    for (int i = 0; i < c.runFields; ++i)
      form->Report->GetAutoSearchField(i)->SetSearchExpression("value-" + IntToStr(i));
    const std::string expected = Foreground(String("fg-") + c.name);
    ASSERT_NE(expected.find(c.runFields == 1 ? "title value-0\"" : "title value-0 value-1\""), std::string::npos)
        << expected;
    EXPECT_EQ(Background(String("bg-") + c.name), expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(ReportBackgroundPrintTest, AFreshReportWithOtherAutoSearchFieldsIsReportedOnceAndTheNextJobPrints) {
  // The worker's form adds a criterion to the layout it loads: one more than the request has.
  TLayoutForm::AddFieldOnLoad = true;
  NewForm(1);
  form->Report->GetAutoSearchField(0)->SetSearchExpression("Leeds");
  EXPECT_EQ(Background("different.txt"), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("different autosearch fields than the request"), String::npos) << errors[0];

  errors.clear();
  TLayoutForm::AddFieldOnLoad = false;
  NewForm(1);
  form->Report->GetAutoSearchField(0)->SetSearchExpression("York");
  const std::string expected = Foreground("same-fg.txt");
  EXPECT_EQ(Background("same-bg.txt"), expected);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The worker switches its report's message pump off, and a subreport's child report follows
// it: a message the GUI thread posts meanwhile waits for the GUI thread.
TEST_F(ReportBackgroundPrintTest, ASubReportLeavesTheGuiThreadsMessagesToTheGuiThread) {
  TSubReportForm subForm;
  subForm.Report->SetShowPrintDialog(false);
  subForm.Report->SetShowCancelDialog(false);
  subForm.Report->SetTextFileName(folder.File("sub-fg.txt"));
  subForm.Report->SetDeviceType("TextFile");
  subForm.Report->Print();
  const std::string expected = ReadFixtureFile(folder.File("sub-fg.txt"));
  ASSERT_NE(expected.find("Child text"), std::string::npos) << expected;

  TMessageThreads handled;
  const TMessageHookScope hook(TMessageEvent(&handled, &TMessageThreads::Hook));
  TSubReportForm::MessagePosted = false;
  TSubReportForm::ChildDone = false;
  manager->Print(subForm.Report, nullptr, "TextFile", "", folder.File("sub-bg.txt"));
  ASSERT_TRUE(PostMessage(Application->Handle(), TMessageThreads::kMessage));
  TSubReportForm::MessagePosted = true;
  // The GUI thread pumps nothing until the child report has run on the worker.
  for (int wait = 0; wait < 2000 && !TSubReportForm::ChildDone; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(TSubReportForm::ChildDone);
  EXPECT_TRUE(PumpUntilPrinted(*manager));

  EXPECT_EQ(ReadFixtureFile(folder.File("sub-bg.txt")), expected);
  EXPECT_TRUE(errors.empty()) << errors.front();
  std::lock_guard<std::mutex> guard(handled.lock);
  EXPECT_EQ(handled.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
