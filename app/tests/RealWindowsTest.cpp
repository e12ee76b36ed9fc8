// The program's forms on a real X display with a window manager (scripts/real-display), driven
// by the real pointer: the start form under the journal dialog, and the GL file viewer on the
// screen and its size list. The ordinary run skips these.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtGui/QFontInfo>
#include <QtGui/QTextDocument>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "adsdb/AdsQuery.h"
#include "app/import/FormImport.h"
#include "app/journal/FormViewer.h"
#include "app/journal/QRJNDia.h"
#include "app/start/FormSH.h"
#include "app/tests/LayoutSavePrompt.h"
#include "app/tests/PreviewPageTexts.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/UnexpectedBoxes.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/gui/PageControl.h"
#include "platform/runtime/FormatSettings.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Text.h"
#include "report/engine/Report.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/Viewer.h"

namespace {

using namespace RealDisplay;

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Maximised, activated (its OnActivate sets its size from the screen's), then closed with a
// click on its Close button: the whole window lies on the screen and the form knows its bounds.
TEST(PayrollRealWindowTest, TheViewerLiesWhollyOnTheScreenAfterActivation) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->wwDBRichEdit1->Lines()->Add("H0108 GL journal");
  QRect frame;
  StepsWhen steps([&] { return viewer->Active() && Framed(viewer->Widget()); }, [&] {
    EndsModal ends(viewer.get());
    QWidget* w = viewer->Widget();
    // The window's own area fills the screen; a window manager may keep a one-pixel border of a
    // maximised frame beyond the screen's edges.
    EXPECT_TRUE(WaitUntil([&] { return w->isMaximized() && w->geometry().width() == ScreenGeometry().width(); }))
        << "window " << w->geometry().x() << ", " << w->geometry().width();
    TestKit::ProcessMessages();
    frame = w->frameGeometry();
    EXPECT_TRUE(ScreenGeometry().contains(w->geometry()));
    EXPECT_TRUE(frame.left() <= 0 && frame.right() >= ScreenGeometry().right());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(viewer->WindowState(), wsMaximized);
    EXPECT_EQ(QRect(viewer->Left(), viewer->Top(), viewer->Width(), viewer->Height()), w->geometry());
    EXPECT_TRUE(ClickUntil(viewer->BitBtn1, [&] { return viewer->ModalResult() != mrNone; }, "Close closed the viewer"));
  });
  EXPECT_EQ(viewer->ShowModal(), mrCancel);
  EXPECT_TRUE(steps.Ran());
  EXPECT_FALSE(frame.isEmpty());
}

// "Preview Size" chosen with the real pointer: 14 from the list redraws the text at 14 points,
// and the next click, on Close, closes the viewer instead of opening the list again.
TEST(PayrollRealWindowTest, APreviewSizeChosenFromTheListRedrawsTheTextAndTheNextClickCloses) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->wwDBRichEdit1->Lines()->Add("H0108 GL journal");
  StepsWhen steps([&] { return viewer->Active() && Framed(viewer->Widget()); }, [&] {
    EndsModal ends(viewer.get());
    TwwDBComboBox* combo = viewer->wwDBComboBox1;
    // The window manager maximises the viewer after it is framed: aim once it has settled.
    QWidget* w = viewer->Widget();
    ASSERT_TRUE(WaitUntil([&] { return w->isMaximized() && w->geometry().width() == ScreenGeometry().width(); }));
    ASSERT_TRUE(WaitUntil([&] { return Exposed(combo->Widget()); }));
    TestKit::ProcessMessages();
    // The list is made when it first drops down.
    ASSERT_TRUE(ClickUntil(
        combo->Button(),
        [&] { return combo->PopupList() && combo->GetDroppedDown() && Exposed(combo->PopupList()->Widget()); },
        "the size list dropped down"));
    TwwPopupListbox* list = combo->PopupList();
    // "14" is the last of ten lines, below the eight the list shows: scrolled into view first.
    const Integer row = combo->Items()->IndexOf("14\t14");
    list->SetTopIndex(row);
    TestKit::ProcessMessages();
    const auto onItem = [&] {
      const TRect item = list->ItemRect(row);
      const TPoint p = list->ClientToScreen(TPoint{20, (item.Top + item.Bottom) / 2});
      return QPoint(p.X, p.Y);
    };
    EXPECT_TRUE(ClickUntil(list->Widget(), onItem, [&] { return viewer->wwDBRichEdit1->Font()->Size() == 14; },
                           "the text at 14 points"));
    EXPECT_EQ(QFontInfo(viewer->wwDBRichEdit1->Document()->defaultFont()).pixelSize(), 19);  // 14 points at 96 dpi
    EXPECT_TRUE(ClickUntil(viewer->BitBtn1, [&] { return viewer->ModalResult() != mrNone; }, "Close closed the viewer"));
    EXPECT_FALSE(list->Widget()->isVisible());
  });
  EXPECT_EQ(viewer->ShowModal(), mrCancel);
  EXPECT_TRUE(steps.Ran());
}

class PayrollRealMainFormTest : public SampleFoldersSuite {};

// The start form as the application's main form, the journal dialog opened by a click on
// Button4 and the preview by a click on Preview. Under the dialog the start form's close box
// is refused and the program goes on; under the preview the dialog's close box is refused and
// not carried out afterwards. Once the dialog has ended, the start form's close box ends the
// application.
TEST_F(PayrollRealMainFormTest, TheStartFormAndTheDialogRefuseTheirCloseBoxesUnderAModalForm) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  Application->CreateForm<TFormSH>(&FormSH);
  ASSERT_EQ(Application->MainForm(), FormSH);
  FormSH->Edit1->SetText(folders->Sample());
  FormSH->Show();
  ASSERT_TRUE(WaitUntil([&] { return Framed(FormSH->Widget()); }));
  CloseRequests toStart(FormSH->Widget());

  auto previewShown = [] {
    TCustomForm* active = Screen->ActiveForm();
    return active && active != QRJNDia && active != FormSH && active->FormState().Contains(fsModal) &&
           Framed(active->Widget());
  };
  std::unique_ptr<StepsWhen> previewSteps;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    ASSERT_TRUE(Click(CloseBoxOf(FormSH->Widget())));
    ASSERT_TRUE(WaitUntil([&] { return toStart.Count() == 1; }));
    TestKit::ProcessMessages();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(FormSH->Visible());
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);

    CloseRequests toDialog(dialog->Widget());
    previewSteps = std::make_unique<StepsWhen>(previewShown, [&] {
      TCustomForm* preview = Screen->ActiveForm();
      EndsModal endsPreview(preview);
      // The preview fills the screen: moved aside, as a user would, to reach the dialog.
      preview->SetWindowState(wsNormal);
      ASSERT_TRUE(WaitUntil([&] { return !preview->Widget()->isMaximized(); }));
      QElapsedTimer sinceRestore;
      sinceRestore.start();
      ASSERT_TRUE(WaitUntil([&] {
        // Again if the window manager's restore came after the program's bounds.
        preview->SetBounds(0, 600, 500, 120);
        const QRect frame = FrameOf(preview->Widget());
        if (frame.contains(ScreenGeometry()) && sinceRestore.elapsed() > 1000) {
          // A restore asked for before the window manager had carried out the maximising is
          // lost there, and the window manager keeps a maximised window where it is: ask again.
          preview->Widget()->setWindowState(Qt::WindowMaximized);
          preview->Widget()->setWindowState(Qt::WindowNoState);
          sinceRestore.restart();
        }
        return Framed(dialog->Widget()) && !frame.contains(CloseBoxOf(dialog->Widget()));
      })) << "preview " << Describe(FrameOf(preview->Widget())) << ", the dialog's close box "
          << Describe(QRect(CloseBoxOf(dialog->Widget()), QSize(1, 1)));
      ASSERT_TRUE(Click(CloseBoxOf(dialog->Widget())));
      ASSERT_TRUE(WaitUntil([&] { return toDialog.Count() == 1; }));
      TestKit::ProcessMessages();
      EXPECT_EQ(dialog->ModalResult(), mrNone);
      ASSERT_TRUE(Click(CloseBoxOf(preview->Widget())));
      EXPECT_TRUE(WaitUntil([&] { return preview->ModalResult() != mrNone; }));
    });
    ASSERT_TRUE(ClickUntil(dialog->BitBtn2, [&] { return previewSteps->Ran(); }, "the preview"));
    ASSERT_TRUE(WaitUntil([&] { return previewSteps->Ran() && !previewShown(); }));
    TestKit::ProcessMessages();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);

    ASSERT_TRUE(WaitUntil([&] { return dialog->Widget()->isEnabled(); }));
    ASSERT_TRUE(Click(CloseBoxOf(dialog->Widget())));
    EXPECT_TRUE(WaitUntil([&] { return dialog->ModalResult() != mrNone; }));
  });
  ASSERT_TRUE(ClickUntil(FormSH->Button4, [&] { return dialogSteps.Ran(); }, "the journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(FormSH->Visible());

  ASSERT_TRUE(WaitUntil([&] { return FormSH->Widget()->isEnabled(); }));
  ASSERT_TRUE(Click(CloseBoxOf(FormSH->Widget())));
  EXPECT_TRUE(WaitUntil([&] { return Application->Terminated(); }));
  EXPECT_FALSE(FormSH->Visible());
  delete FormSH;
}

// Counts the times a window was minimised by the window manager, before the window sees it.
class Minimisings : public QObject {
 public:
  explicit Minimisings(QWidget* Window) : window_(Window) { qApp->installEventFilter(this); }
  ~Minimisings() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == window_ && Event->type() == QEvent::WindowStateChange &&
        (window_->windowState() & Qt::WindowMinimized))
      ++count_;
    return false;
  }

 private:
  QWidget* window_;
  int count_ = 0;
};

bool SendKeys(const char* keys) { return std::system((std::string("xdotool key ") + keys).c_str()) == 0; }

// What the window manager does with its minimise box: the window and its group iconified.
bool Minimise(QWidget* Window) {
  return std::system(("xdotool windowminimize " + std::to_string(Window->winId())).c_str()) == 0;
}

// The window the window manager has made active (_NET_ACTIVE_WINDOW); 0 when none.
unsigned long WindowManagersActiveWindow() {
  FILE* out = popen("xdotool getactivewindow 2>/dev/null", "r");
  if (!out) return 0;
  unsigned long id = 0;
  if (std::fscanf(out, "%lu", &id) != 1) id = 0;
  pclose(out);
  return id;
}

bool ShownRestored(QWidget* Window) { return Exposed(Window) && !(Window->windowState() & Qt::WindowMinimized); }

// A point of one frame that another frame does not cover, for a click on the form underneath.
std::optional<QPoint> UncoveredPointOf(const QRect& Frame, const QRect& Above) {
  for (const QPoint p : {Frame.topLeft() + QPoint(8, 8), Frame.topRight() + QPoint(-8, 8),
                         Frame.bottomLeft() + QPoint(8, -8), Frame.bottomRight() + QPoint(-8, -8)})
    if (!Above.contains(p)) return p;
  return std::nullopt;
}

class PayrollRealModalTest : public SampleFoldersSuite {
 protected:
  // The start form on the sample folder, shown; false when the window manager never framed it.
  bool ShowStartForm(std::unique_ptr<TFormSH>& start, const std::string& folder = {}) {
    start.reset(NewForm<TFormSH>(nullptr));
    start->Edit1->SetText(folder.empty() ? folders->Sample() : folder);
    start->Show();
    return WaitUntil([&] { return Framed(start->Widget()); });
  }
};

// The journal dialog over the start form, as a user meets it: minimised with the window
// manager's box, it comes back with the start form; a click on the disabled start form brings
// the dialog to the front with the focus, so that Alt+F4 closes the dialog.
TEST_F(PayrollRealModalTest, TheModalDialogComesBackAndTakesTheKeys) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  std::unique_ptr<TFormSH> start;
  ASSERT_TRUE(ShowStartForm(start));

  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    QWidget* w = dialog->Widget();

    Minimisings minimised(w);
    ASSERT_TRUE(Minimise(w));
    EXPECT_TRUE(WaitUntil([&] { return minimised.Count() > 0; })) << "the window manager minimised the dialog";
    EXPECT_TRUE(WaitUntil([&] { return minimised.Count() > 0 && ShownRestored(w) && ShownRestored(start->Widget()); }))
        << "the dialog and the start form are back";
    EXPECT_EQ(dialog->WindowState(), wsNormal);

    const std::optional<QPoint> onStart = UncoveredPointOf(FrameOf(start->Widget()), FrameOf(w));
    ASSERT_TRUE(onStart) << "part of the start form shows beside the dialog";
    ASSERT_TRUE(Click(*onStart));
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; })) << "the dialog has the focus again";

    // The window manager's own idea of the active window decides where its Alt+F4 goes.
    EXPECT_TRUE(WaitUntil([&] { return WindowManagersActiveWindow() == static_cast<unsigned long>(w->winId()); }))
        << "the window manager made the dialog active";
    ASSERT_TRUE(SendKeys("alt+F4"));
    EXPECT_TRUE(WaitUntil([&] { return dialog->ModalResult() != mrNone; })) << "Alt+F4 closed the dialog";
  });
  ASSERT_TRUE(ClickUntil(start->Button4, [&] { return dialogSteps.Ran(); }, "the journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_TRUE(start->Visible());
}

// A small message box is wide enough for its title beside the title bar's buttons, and the
// window manager's minimise box does not take it away.
TEST(PayrollRealWindowTest, ASmallMessageBoxShowsItsTitleAndStaysRestored) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  const String title = "Payroll back office";
  QMessageBox* shown = nullptr;
  int width = 0, needed = 0;
  StepsWhen steps(
      [&] {
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return shown && Framed(shown);
      },
      [&] {
        QFont caption = shown->font();
        caption.setBold(true);
        needed = QFontMetrics(caption).horizontalAdvance(QString::fromLatin1(title.c_str())) + 3 * 16;
        width = FrameOf(shown).width();
        Minimisings minimised(shown);
        ASSERT_TRUE(Minimise(shown));
        EXPECT_TRUE(WaitUntil([&] { return minimised.Count() > 0 && ShownRestored(shown); }));
        ASSERT_TRUE(SendKeys("Return"));
      });
  EXPECT_EQ(Application->MessageBox("Records : 11", title, MB_OK), mrOk);
  EXPECT_TRUE(steps.Ran());
  EXPECT_GT(width, needed);
}

}  // namespace

namespace {

// The journal's preview as it opens from the dialog's Preview button: Escape, pressed before any
// click in the preview, closes it and leaves the dialog open.
TEST_F(PayrollRealModalTest, EscapeClosesTheJournalPreviewRightAfterItOpens) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  std::unique_ptr<TFormSH> start;
  ASSERT_TRUE(ShowStartForm(start));

  TCustomForm* preview = nullptr;
  bool previewClosed = false;
  std::unique_ptr<StepsWhen> previewSteps;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    previewSteps = std::make_unique<StepsWhen>(
        [&] {
          TCustomForm* active = Screen->ActiveForm();
          if (!active || active == dialog || !RunsModal(active)) return false;
          preview = active;
          return QApplication::activeWindow() == active->Widget();
        },
        [&] {
          EndsModal endsPreview(preview);
          const std::string caption = preview->Caption();
          ASSERT_TRUE(SendKeys("Escape"));
          previewClosed = WaitUntil([&] { return preview->ModalResult() != mrNone; });
          EXPECT_EQ(caption, "Journal Report");
        });
    ASSERT_TRUE(ClickUntil(dialog->BitBtn2, [&] { return previewSteps->Ran(); }, "the preview"));
    EXPECT_TRUE(previewClosed) << "Escape closed the preview";
    EXPECT_TRUE(dialog->Visible());
    ASSERT_TRUE(WaitUntil([&] { return dialog->Widget()->isEnabled(); }));
    dialog->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(ClickUntil(start->Button4, [&] { return dialogSteps.Ran(); }, "the journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
}

QPoint TabCentreOf(TPageControl* aPages, TTabSheet* aSheet) {
  const TRect tab = aPages->TabRect(aSheet->PageIndex());
  return aPages->Widget()->mapToGlobal(QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
}

// The journal's layout in the designer, as user MASTER meets it: the dialog's Designer button
// opens the designer modally where and in the size an earlier run left it, on the journal report
// and its Design tab (designer-window.png). A click on the Preview tab shows the journal's first
// page, and one on the Design tab returns. After another window had the focus and the designer
// has it again, a typed Delete deletes the selected label. The window's close box returns to the
// dialog, which is active again.
TEST_F(PayrollRealModalTest, TheDesignerButtonOpensTheJournalLayoutAndItsCloseBoxReturns) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  TPrivateSettingsStorage settings("kovar-real-journal-designer");
  const QRect stored(130, 90, 640, 460);
  {
    TppDesigner earlier(nullptr);
    earlier.GetDesignerWindow()->SetBounds(stored.x(), stored.y(), stored.width(), stored.height());
    earlier.GetDesignerWindow()->SavePreferences();
  }
  // The rows a posting run left, which the journal lists.
  const std::string folder = folders->WithTables(
      "real-journal-designer", {{"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"
                                           "D,CC100,6000,SGPS001,10.00,MASTER\n"
                                           "C,CC100,2000,SGPS001,10.00,MASTER\n"}});
  std::unique_ptr<TFormSH> start;
  ASSERT_TRUE(ShowStartForm(start, folder));
  // The save prompt of the changed layout is the story's to answer.
  UnexpectedBoxes boxes([](QDialog* box) { return box == ShownLayoutSavePrompt(); });

  bool designerShown = false;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    EXPECT_EQ(dialog->Run.Session.UserCode, "MASTER");
    ASSERT_TRUE(dialog->Button1->Visible()) << "MASTER sees the Designer button";
    TppDesignerWindow* designer = nullptr;
    AnswersNoToTheSavePrompt savePrompt;
    StepsWhen designerSteps(
        [&] {
          designer = dialog->ppDesigner1->DesignerWindow();
          return designer && RunsModal(designer);
        },
        [&] {
          EndsModal endsDesigner(designer);
          designerShown = true;
          QWidget* window = designer->Widget();
          EXPECT_EQ(designer->Caption(), "DozudoDeduzuv");
          EXPECT_EQ(designer->Report(), dialog->ppReportJournal);
          EXPECT_EQ(designer->CurrentReport(), dialog->ppReportJournal);
          TPageControl* pages = designer->pgcDesigner;
          EXPECT_EQ(pages->ActivePage(), designer->tshDesign);
          // The place and size of the earlier run, the window's own area inside the frame.
          EXPECT_EQ(designer->BoundsRect(), Rect(stored.left(), stored.top(), stored.right() + 1, stored.bottom() + 1));
          EXPECT_TRUE(WaitUntil([&] { return ServerGeometryOf(window) == stored; }))
              << "the window is at " << Describe(ServerGeometryOf(window));
          TestKit::ProcessMessages();
          const QRect frame = FrameOf(window);
          const char* folder = std::getenv("KOVAR_DESIGNER_PICTURES");
          const std::filesystem::path pictures = folder && *folder
                                                     ? std::filesystem::path(folder)
                                                     : std::filesystem::path(RealInput::ScreenPictureFolder().c_str());
          EXPECT_TRUE(QGuiApplication::primaryScreen()
                          ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                          .save(QString::fromStdString((pictures / "designer-window.png").string())));

          // The journal's first page, generated from the dialog's query.
          TppViewer* viewer = designer->Viewer();
          ASSERT_TRUE(ClickUntil(pages->Widget(), [&] { return TabCentreOf(pages, designer->tshPreview); },
                                 [&] { return pages->ActivePage() == designer->tshPreview; }, "the preview page"));
          EXPECT_TRUE(WaitUntil([&] { return viewer->GetAbsolutePageNo() == 1 && !viewer->IsBusy(); }))
              << "the first page generated; the viewer is on page " << viewer->GetAbsolutePageNo();
          EXPECT_TRUE(PageShows(viewer->GetCurrentPage(), "BLDAT")) << "the journal's first heading";
          EXPECT_TRUE(PageShows(viewer->GetCurrentPage(), "CC100")) << "a cost centre of the rows";
          WaitOutDoubleClickTime();
          ASSERT_TRUE(ClickUntil(pages->Widget(), [&] { return TabCentreOf(pages, designer->tshDesign); },
                                 [&] { return pages->ActivePage() == designer->tshDesign; }, "back on Design"));

          // Another window takes the focus; a click on the title bar brings the designer back.
          QWidget other;
          other.setWindowTitle("Another window");
          other.setGeometry(850, 620, 120, 60);
          other.show();
          ASSERT_TRUE(WaitUntil([&] { return Framed(&other); }));
          ASSERT_TRUE(ClickUntil(&other, [&] { return QApplication::activeWindow() == &other; }, "the other window active"));
          ASSERT_TRUE(Click(TitleBarOf(window)));
          EXPECT_TRUE(WaitUntil([&] {
            return QApplication::activeWindow() == window && QApplication::focusWidget() == designer->HiddenEdit()->Widget();
          })) << "the designer is active with its hidden edit focused";
          auto* heading = dynamic_cast<TppLabel*>(dialog->FindComponent("ppJournalTitle15"));
          ASSERT_NE(heading, nullptr);
          designer->Design().AddToSelection(heading);
          ASSERT_TRUE(SendKeys("Delete"));
          EXPECT_TRUE(WaitUntil([&] { return !dialog->FindComponent("ppJournalTitle15"); })) << "Delete deleted the label";

          // The deletion changed the layout: the close box asks to save it, and No (clicked) closes.
          savePrompt.Arm();
          ASSERT_TRUE(Click(CloseBoxOf(window)));
          EXPECT_TRUE(WaitUntil([&] { return designer->ModalResult() != mrNone; })) << "the close box closed it";
        });
    ASSERT_TRUE(ClickUntil(dialog->Button1, [&] { return designerSteps.Ran(); }, "the designer"));
    ASSERT_TRUE(WaitUntil([&] { return designerSteps.Ran() && !dialog->ppDesigner1->DesignerWindow(); }));
    EXPECT_TRUE(savePrompt.Answered()) << "closing asked to save the changed layout";
    EXPECT_TRUE(WaitUntil([&] { return dialog->Widget()->isEnabled() && QApplication::activeWindow() == dialog->Widget(); }))
        << "back in the journal dialog";
    dialog->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(ClickUntil(start->Button4, [&] { return dialogSteps.Ran(); }, "the journal dialog"));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_TRUE(designerShown);
}

}  // namespace

namespace {

// Pixels darker than mid-grey in a window's area as the display shows it (the arrow of a combo's
// button, a label's letters).
int DarkPixelsShown(QWidget* W) {
  QCoreApplication::processEvents();
  const QPoint at = W->mapToGlobal(QPoint(0, 0));
  const QImage shot =
      QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), W->width(), W->height()).toImage();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
  return dark;
}

// The import form's Mode box as a user meets it: the Target picked from its list with real keys,
// the Mode box keeps its drop-down button, and with the Target list open again the Mode label and
// box still show.
TEST_F(PayrollRealModalTest, TheImportsModeBoxKeepsItsButtonWhenATargetIsPicked) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  std::unique_ptr<TFormSH> start;
  ASSERT_TRUE(ShowStartForm(start));
  bool shown = false;
  StepsWhen steps([] { return FormIMPORT && Framed(FormIMPORT->Widget()); }, [&] {
    TFormIMPORT* f = FormIMPORT;
    EndsModal ends(f);
    shown = true;
    EXPECT_EQ(f->Caption(), "IMPORT UTILITY");
    QWidget* target = f->TargetFile->Widget();
    QWidget* modeButton = f->wwDBComboBox1->BtnControl()->Widget();
    const auto openTargetList = [&] {
      WaitOutDoubleClickTime();
      ASSERT_TRUE(ClickUntil(target, [&] { return target->mapToGlobal(QPoint(target->width() - 6, target->height() / 2)); },
                             [&] { return f->TargetFile->DroppedDown(); }, "the Target list dropped down"));
    };
    ASSERT_TRUE(WaitUntil([&] { return DarkPixelsShown(modeButton) > 5; })) << "the Mode box's button shows";
    openTargetList();
    ASSERT_TRUE(SendKeys("Up"));
    ASSERT_TRUE(SendKeys("Return"));
    ASSERT_TRUE(WaitUntil([&] { return f->TargetFile->Text() == "EMPLOYEE" && !f->TargetFile->DroppedDown(); }));
    EXPECT_TRUE(WaitUntil([&] { return DarkPixelsShown(modeButton) > 5; }))
        << "the Mode box kept its button after the target was picked";
    ASSERT_TRUE(ClickUntil(f->Button1, [&] { return f->wwTableTEMPLATE->Active() && f->wwTableTEMPLATE->RecordCount() > 0; },
                           "the template read"));
    openTargetList();
    EXPECT_TRUE(f->LabelMode->Visible());
    EXPECT_TRUE(f->wwDBComboBox1->Visible());
    EXPECT_TRUE(WaitUntil([&] { return DarkPixelsShown(modeButton) > 5; })) << "the Mode box shows while the list is open";
    ASSERT_TRUE(SendKeys("Escape"));
    f->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(ClickUntil(start->Button1, [&] { return steps.Ran(); }, "the import form"));
  ASSERT_TRUE(WaitUntil([&] { return steps.Ran() && !FormIMPORT; }));
  EXPECT_TRUE(shown);
}

}  // namespace
