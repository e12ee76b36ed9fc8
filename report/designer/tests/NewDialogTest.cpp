// The New items gallery opened through the registry as its openers do, with wizard and
// template classes of the test's own: which pages show, what is selected, the picture and
// caption each class gets, and what OK, a double-click and Cancel hand back.
#include "report/designer/wizards/NewDialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QtWidgets/QAbstractItemView>
#include <QtGui/QFontMetrics>

#include "platform/gui/Button.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PageControl.h"
#include "report/designer/pictures/WizardGlyphs.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/NewReportChoice.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/wizards/Wizard.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/tests/StartupWizards.h"
#include "report/engine/DataView.h"
#include "report/engine/Report.h"
#include "report/foundation/WindowUtils.h"

namespace {

// Makes a square filled with a single colour, owned by the caller. The colour acts as a label:
// wizard glyphs, template glyphs and expected pictures are built here, and Shows then tells by
// colour which class a picture came from.
std::unique_ptr<TBitmap> Square(Integer aSize, TColor aColor) {
  auto bitmap = std::make_unique<TBitmap>(aSize, aSize);
  bitmap->Canvas()->Brush()->SetColor(aColor);
  bitmap->Canvas()->FillRect(TRect{0, 0, aSize, aSize});
  return bitmap;
}

// Common base of the gallery's test wizards. Execute does nothing because the tests only list and
// choose classes. Each derived class hides the static GetDescription and GetGlyph with its own,
// and these are what the gallery is expected to show.
class TTestWizard : public TppWizard {
  KOVAR_CLASS(TTestWizard, TppWizard)
  using OwnerType = TComponent;
  using TppWizard::TppWizard;
  bool Execute() override { return false; }
};

// A 16 x 16 glyph: it must not take its neighbour's place in the image list.
class TSmallWizard : public TTestWizard {
  KOVAR_CLASS(TSmallWizard, TTestWizard)
  using TTestWizard::TTestWizard;
  static String GetDescription(TClass) { return "Small"; }
  static std::unique_ptr<TBitmap> GetGlyph(TClass) { return Square(16, clRed); }
};

// Its glyph already has the 32 x 32 size of the image list. Listed right after TSmallWizard, it
// reveals whether the small glyph has shifted the pictures that follow.
class TBlueWizard : public TTestWizard {
  KOVAR_CLASS(TBlueWizard, TTestWizard)
  using TTestWizard::TTestWizard;
  static String GetDescription(TClass) { return "Blue"; }
  static std::unique_ptr<TBitmap> GetGlyph(TClass) { return Square(32, clBlue); }
};

// Returns no glyph at all, so its row must show the no-wizard picture and still take up one place
// in the image list.
class TBareWizard : public TTestWizard {
  KOVAR_CLASS(TBareWizard, TTestWizard)
  using TTestWizard::TTestWizard;
  static String GetDescription(TClass) { return "Bare"; }
  static std::unique_ptr<TBitmap> GetGlyph(TClass) { return nullptr; }
};

// A picture resource named like the class comes before the class's own glyph.
class TNamedWizard : public TTestWizard {
  KOVAR_CLASS(TNamedWizard, TTestWizard)
  using TTestWizard::TTestWizard;
  static String GetDescription(TClass) { return "Named"; }
  // Blue must not appear in the gallery: the test registers a green resource under the class name,
  // and green is what it expects.
  static std::unique_ptr<TBitmap> GetGlyph(TClass) { return Square(32, clBlue); }
};

// Has a caption much longer than the other test classes, for the check that rows grow with their
// text.
class TLongNamedWizard : public TTestWizard {
  KOVAR_CLASS(TLongNamedWizard, TTestWizard)
  using TTestWizard::TTestWizard;
  static String GetDescription(TClass) { return "Quarterly Cost Centre Summary Wizard"; }
  static std::unique_ptr<TBitmap> GetGlyph(TClass) { return Square(32, clBlue); }
};

// A data view without pipelines, since only its class description and glyph matter here. Yellow is
// used by no other test class, so a mixed-up picture would be noticed.
class TTestView : public TdaDataView {
  KOVAR_CLASS(TTestView, TdaDataView)
  using TdaDataView::TdaDataView;
  int GetDataPipelineCount() const override { return 0; }
  TppDataPipeline* GetDataPipeline(int) const override { return nullptr; }
  static String ClassDescription(TClass) { return "Test View"; }
  static std::unique_ptr<TBitmap> ClassGlyph(TClass) { return Square(32, clYellow); }
};

// Neither a data view nor a report: its class functions are not asked.
class TPlainTemplate : public TComponent {
  KOVAR_CLASS(TPlainTemplate, TComponent)
  using TComponent::TComponent;
  // This text and the lime glyph below are decoys. The gallery is expected to show the class name
  // "TPlainTemplate" and the no-wizard picture instead.
  static String ClassDescription(TClass) { return "never shown"; }
  static std::unique_ptr<TBitmap> ClassGlyph(TClass) { return Square(32, clLime); }
};

// A report wizard of the test's own, registered after the library's.
class TTestReportWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TTestReportWizard, TppCustomReportWizard)
  using OwnerType = TComponent;
  using TppCustomReportWizard::TppCustomReportWizard;
  static String GetDescription(TClass) { return "Payslip Wizard"; }
  bool Execute() override { return false; }
  TppCustomReport* GetReport() override { return nullptr; }
  String GetReportText() override { return ""; }
};

// The dialog's string lists carry TObject pointers, while class entries are const, so the const is
// cast away to store them. The tests compare the pointer from GetSelection with the same entry, by
// identity and not by content.
TObject* Entry(TppWizardClass aClass) { return const_cast<TppWizardClassInfo*>(aClass); }
TObject* Entry(TppTemplateClass aClass) { return const_cast<TppTemplateClassInfo*>(aClass); }

// Whether image aIndex shows the bitmap: its white transparent, every other pixel the same.
::testing::AssertionResult Shows(TCustomImageList* aImages, Integer aIndex, TBitmap& aExpected) {
  // Checked before ImageData is asked, so a list that is too short gives a readable failure. The
  // index must be zero or more.
  if (aIndex >= aImages->Count()) return ::testing::AssertionFailure() << "no image " << aIndex;
  const QImage& image = aImages->ImageData(aIndex);
  // Both pictures must have the full size before the loops read pixels by fixed coordinates up to
  // 31.
  if (image.width() != 32 || image.height() != 32 || aExpected.Width() != 32 || aExpected.Height() != 32)
    return ::testing::AssertionFailure() << "not 32 x 32";
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // TColor keeps red in its lowest byte, then green, then blue, so the channels are compared
      // one by one and not as whole numbers. A want of 0x0000FF, for example, needs red 255, green
      // 0 and blue 0 at full opacity. For white only the alpha counts: it must be 0, whatever
      // colour lies beneath.
      const TColor want = aExpected.Canvas()->Pixel(x, y);
      const QRgb got = image.pixel(x, y);
      const bool same = want == clWhite ? qAlpha(got) == 0
                                        : qAlpha(got) == 255 && qRed(got) == (want & 0xFF) &&
                                              qGreen(got) == ((want >> 8) & 0xFF) && qBlue(got) == ((want >> 16) & 0xFF);
      if (!same) return ::testing::AssertionFailure() << "differs at " << x << ", " << y;
    }
  return ::testing::AssertionSuccess();
}

// Open plays the part of the code that shows the gallery, and leaves its outcome in result and
// selection for the test to check afterwards. The act callback runs while the dialog is modal and
// has to close it, by a button or a double-click.
class NewDialogTest : public ::testing::Test {
 protected:
  NewDialogTest() { EnsureGuiApplication(); }

  // What an opener does: the dialog from the registry, its lists filled, shown; on OK the
  // selection is taken.
  void Open(std::initializer_list<TppWizardClass> aWizards, std::initializer_list<TppTemplateClass> aTemplates,
            const std::function<void(TppNewDialog&)>& act) {
    // A test may call Open more than once; without this reset a cancelled second run would still
    // show the first run's choice.
    selection = nullptr;
    result = mrNone;
    run.ShowFrom<TppNewDialog>(
        [&] {
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomNewDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomNewDialog*>(form.get());
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          // The text stays empty on purpose: captions have to come from the class entry stored as
          // the object.
          for (TppWizardClass wizard : aWizards) dialog->GetWizardClasses()->AddObject("", Entry(wizard));
          TStringList templates;
          for (TppTemplateClass made : aTemplates) templates.AddObject("", Entry(made));
          // The list is local to this lambda and so stays alive until ShowModal has returned.
          dialog->SetTemplateClasses(&templates);
          result = dialog->ShowModal();
          // Asked while the form still exists, as it is destroyed at the end of this lambda. The
          // pointer kept is a class entry, which does not belong to the dialog, so it can be
          // compared later.
          if (result == mrOk) selection = dialog->GetSelection();
        },
        act);
    EXPECT_EQ(run.Shown, 1) << "the dialog appeared";
  }

  // Captions come in row order, so comparing the whole vector checks the order and the number of
  // rows as well as the texts.
  static std::vector<String> Captions(TListView* aList) {
    std::vector<String> captions;
    for (int i = 0; i < aList->Items()->Count(); ++i) captions.push_back(aList->Items()->Item(i)->Caption());
    return captions;
  }

  TDialogRun run;
  TModalResult result = mrNone;
  TObject* selection = nullptr;
};

}  // namespace

// Tabs appear only when both kinds are listed. With one kind, its page is active and the tabs are
// hidden; with both, the wizard page comes first. Unlike Open, this test adds the templates
// straight to the dialog's own list instead of handing over a filled one.
TEST_F(NewDialogTest, PagesShownAndTheFirstItemSelectedByWhatIsListed) {
  struct Case {
    const char* name;
    std::vector<TppWizardClass> wizards;
    std::vector<TppTemplateClass> templates;
    bool tabs;
    bool templatesActive;
  };
  const Case cases[] = {
      {"only wizards", {ppWizardClass<TBlueWizard>(), ppWizardClass<TBareWizard>()}, {}, false, false},
      {"only templates", {}, {ppTemplateClass<TTestView>()}, false, true},
      {"both", {ppWizardClass<TBlueWizard>()}, {ppTemplateClass<TTestView>()}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.ShowFrom<TppNewDialog>(
        [&] {
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomNewDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomNewDialog*>(form.get());
          ASSERT_NE(dialog, nullptr);
          for (TppWizardClass wizard : c.wizards) dialog->GetWizardClasses()->AddObject("", Entry(wizard));
          for (TppTemplateClass made : c.templates) dialog->GetTemplateClasses()->AddObject("", Entry(made));
          dialog->ShowModal();
        },
        [&](TppNewDialog& d) {
          EXPECT_EQ(d.Caption(), "New Items");
          EXPECT_EQ(d.tshWizards->Caption(), "New");
          EXPECT_EQ(d.tshTemplates->Caption(), "Templates");
          EXPECT_EQ(d.tshWizards->TabVisible(), c.tabs);
          EXPECT_EQ(d.tshTemplates->TabVisible(), c.tabs);
          TListView* list = c.templatesActive ? d.lvwTemplates : d.lvwWizards;
          EXPECT_EQ(d.pgcNew->ActivePage(), c.templatesActive ? d.tshTemplates : d.tshWizards);
          // Stops here on an empty list, because the next line takes item 0.
          ASSERT_GT(list->Items()->Count(), 0);
          EXPECT_EQ(list->Selected(), list->Items()->Item(0));
          // Nothing has been clicked yet: the selection must already follow the active page and be
          // the first class listed there.
          EXPECT_EQ(d.GetSelection(), c.templatesActive ? Entry(c.templates[0]) : Entry(c.wizards[0]));
          TestKit::Click(d.btnCancel);
        });
    EXPECT_EQ(run.Shown, 1);
  }
}

// Picture i belongs to class i whatever size the glyphs have: a 16 x 16 glyph is drawn
// scaled, and a class without any picture gets the no-wizard one.
TEST_F(NewDialogTest, EachClassShowsItsOwnPictureAndCaption) {
  // The resource's bytes live as long as the program, as the resource table asks.
  static const std::vector<Byte> green = Square(32, clGreen)->SaveToBytes();
  // The resource name must equal the class name, and it must be registered before the dialog
  // builds its pictures. Green differs from the class's own blue glyph, so the picture shown tells
  // which source won.
  RegisterGraphicResource("TNamedWizard", green.data(), green.size());
  // The picture expected for each class that supplies none; it is loaded here to compare with the
  // gallery's copies.
  std::unique_ptr<TBitmap> none = ppLoadBitmap("PPNOWIZARDBITMAP");
  ASSERT_NE(none, nullptr);
  Open({ppWizardClass<TSmallWizard>(), ppWizardClass<TBlueWizard>(), ppWizardClass<TBareWizard>(),
        ppWizardClass<TNamedWizard>()},
       {ppTemplateClass<TTestView>(), ppTemplateClass<TppReport>(), ppTemplateClass<TPlainTemplate>()},
       [&](TppNewDialog& d) {
         EXPECT_EQ(Captions(d.lvwWizards), (std::vector<String>{"Small", "Blue", "Bare", "Named"}));
         // Only the data view's description is used. TppReport and TPlainTemplate appear under
         // their class names.
         EXPECT_EQ(Captions(d.lvwTemplates), (std::vector<String>{"Test View", "TppReport", "TPlainTemplate"}));
         for (TListView* list : {d.lvwWizards, d.lvwTemplates}) {
           EXPECT_EQ(list->ViewStyle(), vsIcon);
           EXPECT_TRUE(list->ReadOnly());
           // Row and image numbers must agree. If TBareWizard in row 2 added no image,
           // TNamedWizard in row 3 would point past the end of a list of three.
           for (int i = 0; i < list->Items()->Count(); ++i) EXPECT_EQ(list->Items()->Item(i)->ImageIndex(), i);
         }
         EXPECT_EQ(d.imlWizards->Count(), 4);
         // A square of one colour stays that colour when enlarged, so the 16 x 16 glyph can be
         // compared with a 32 x 32 one made directly.
         EXPECT_TRUE(Shows(d.imlWizards, 0, *Square(32, clRed))) << "scaled";
         EXPECT_TRUE(Shows(d.imlWizards, 1, *Square(32, clBlue))) << "its own, not its neighbour's";
         EXPECT_TRUE(Shows(d.imlWizards, 2, *none));
         EXPECT_TRUE(Shows(d.imlWizards, 3, *Square(32, clGreen)));
         EXPECT_EQ(d.imlTemplates->Count(), 3);
         EXPECT_TRUE(Shows(d.imlTemplates, 0, *Square(32, clYellow)));
         EXPECT_TRUE(Shows(d.imlTemplates, 1, *none)) << "no report picture is compiled in";
         EXPECT_TRUE(Shows(d.imlTemplates, 2, *none));
         TestKit::Click(d.btnCancel);
       });
}

// Every caption shows whole, a long one too: each row is as wide as its picture and caption
// need.
TEST_F(NewDialogTest, NoCaptionIsCutShort) {
  // The short and the long caption share one list, so a row width that suits only the short one
  // fails here.
  Open({ppWizardClass<TSmallWizard>(), ppWizardClass<TLongNamedWizard>()}, {ppTemplateClass<TTestView>()},
       [&](TppNewDialog& d) {
         for (TListView* list : {d.lvwWizards, d.lvwTemplates}) {
           // The row rectangles come from the underlying Qt view, which lays the items out.
           auto* view = qobject_cast<QAbstractItemView*>(list->Widget());
           ASSERT_NE(view, nullptr);
           for (int i = 0; i < list->Items()->Count(); ++i) {
             SCOPED_TRACE(list->Items()->Item(i)->Caption());
             const QModelIndex index = view->model()->index(i, 0);
             // The picture and the caption in the list's font.
             const int needed = ppWizardGlyphSize + QFontMetrics(view->font()).horizontalAdvance(index.data().toString());
             // This is a lower bound, since the view may add margins. A caption 200 pixels wide
             // needs a row of at least ppWizardGlyphSize + 200.
             EXPECT_GE(view->visualRect(index).width(), needed);
           }
         }
         TestKit::Click(d.btnCancel);
       });
}

TEST_F(NewDialogTest, OkClosesOnlyWithASelectionAndCancelChoosesNothing) {
  Open({ppWizardClass<TBlueWizard>(), ppWizardClass<TBareWizard>()}, {}, [](TppNewDialog& d) {
    // The gallery opens with its first item selected, so the selection has to be cleared to reach
    // the empty case.
    d.lvwWizards->ClearSelection();
    TestKit::Click(d.btnOK);
    EXPECT_EQ(d.ModalResult(), mrNone) << "nothing selected: the dialog stays";
    // The handler is called directly, without a mouse position. With no item selected, this is the
    // same as a double-click on the empty area.
    d.lvwWizards->OnDblClick.CallIfAssigned(d.lvwWizards);
    EXPECT_EQ(d.ModalResult(), mrNone) << "a double-click beside the items";
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(result, mrCancel);
  // Open stores a selection only after mrOk, so Cancel leaves the null set at its start.
  EXPECT_EQ(selection, nullptr);

  Open({ppWizardClass<TBlueWizard>(), ppWizardClass<TBareWizard>()}, {}, [](TppNewDialog& d) {
    // Item 1 is chosen because item 0 is selected on opening; an answer of TBlueWizard would mean
    // that the choice was ignored.
    d.lvwWizards->SetSelected(d.lvwWizards->Items()->Item(1));
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(selection, Entry(ppWizardClass<TBareWizard>()));
}

// On the "Templates" page the choice is a template class, whatever the wizard page selected.
TEST_F(NewDialogTest, ADoubleClickedTemplateIsTheSelection) {
  Open({ppWizardClass<TBlueWizard>()}, {ppTemplateClass<TppReport>(), ppTemplateClass<TTestView>()},
       [](TppNewDialog& d) {
         // Both kinds are listed, so the tabs must show; otherwise the user could not reach this
         // page.
         ASSERT_TRUE(d.tshTemplates->TabVisible());
         // The wizard page keeps TBlueWizard selected, so the answer is right only if the active
         // page decides which list is asked.
         d.pgcNew->SetActivePage(d.tshTemplates);
         // Lets events queued by the page change run before the list is used.
         TestKit::ProcessMessages();
         d.lvwTemplates->SetSelected(d.lvwTemplates->Items()->Item(1));
         // No OK click follows: the double-click has to accept the dialog by itself.
         d.lvwTemplates->OnDblClick.CallIfAssigned(d.lvwTemplates);
       });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(selection, Entry(ppTemplateClass<TTestView>()));
}

// File > New: the gallery lists the registered report wizards only, in registration order,
// owned by the window and given its report; the double-clicked one is answered, Cancel none.
TEST_F(NewDialogTest, FileNewOffersTheRegisteredReportWizards) {
  // The library's label wizard stays out of this list; it comes back when the case ends.
  TStartupWizardsBack wizardsBack;
  UnregisterLabelTemplateWizard();
  // The order of these calls is the order expected in the gallery: the library's "Report Wizard"
  // and "Report", then "Payslip Wizard". TBlueWizard is registered too, but it is not a report
  // wizard and must be left out.
  RegisterReportWizards();
  RegisterWizard(ppWizardClass<TTestReportWizard>());
  RegisterWizard(ppWizardClass<TBlueWizard>());
  TComponent window{nullptr};
  auto* report = new TppReport(&window);
  struct Case {
    bool choose;
    TppWizardClass expected;
  };
  for (const Case& c : {Case{true, ppWizardClass<TTestReportWizard>()}, Case{false, nullptr}}) {
    // Starts with a class that neither case expects, so a call that never assigned its answer
    // cannot pass, not even in the Cancel case, which expects null.
    TppWizardClass chosen = ppWizardClass<TBlueWizard>();
    run.ShowFrom<TppNewDialog>([&] { chosen = ppChooseNewReportWizard(&window, report, 0); },
                               [&](TppNewDialog& d) {
                                 EXPECT_EQ(d.Owner(), &window);
                                 EXPECT_EQ(d.Report(), report);
                                 EXPECT_EQ(Captions(d.lvwWizards),
                                           (std::vector<String>{"Report Wizard", "Report", "Payslip Wizard"}));
                                 EXPECT_FALSE(d.tshWizards->TabVisible());
                                 if (!c.choose) {
                                   TestKit::Click(d.btnCancel);
                                   return;
                                 }
                                 // Item 2 is "Payslip Wizard", the test's own class and not the
                                 // default first row.
                                 d.lvwWizards->SetSelected(d.lvwWizards->Items()->Item(2));
                                 d.lvwWizards->OnDblClick.CallIfAssigned(d.lvwWizards);
                               });
    EXPECT_EQ(run.Shown, 1) << "the dialog appeared";
    EXPECT_EQ(chosen, c.expected);
  }
  // The registry is shared by the tests of this program, so the test's own classes are taken out
  // before it ends.
  UnregisterWizard(ppWizardClass<TBlueWizard>());
  UnregisterWizard(ppWizardClass<TTestReportWizard>());
}
