// The font-name combo box offscreen (its font list made once for the screen, per printer name for
// a printer of the private CUPS daemon, its marks drawn in the dropped-down list) and a font kept
// in a real ini file, its lines read back as written.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/gui/PrintDialogs.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FontStorage.h"
#include "report/foundation/FontList.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// A combo that counts its lists and, for the screen, lists three families of known kinds.
class TCountingFontCombo : public TppFontComboBox {
 public:
  using TppFontComboBox::TppFontComboBox;
  // Counts the calls of CreateFontList, so a case can tell a list that was made again from one
  // that was kept.
  int Lists = 0;
  TCanvas* LastDevice = nullptr;

 protected:
  // With a device the real list is made. A null device means the screen and gives three fixed
  // families, whose order the drawing case relies on as rows 0 to 2. Alpha is TrueType with
  // character set 238, Beta is a device font, and Gamma has neither flag and so gets no mark.
  std::unique_ptr<TppFontList> CreateFontList(TCanvas* aDevice) override {
    ++Lists, LastDevice = aDevice;
    if (aDevice) return TppFontComboBox::CreateFontList(aDevice);
    return std::make_unique<TppFontList>([](const TppFontFamilyReport& report) {
      report("Alpha", 238, ppTrueTypeFontType);
      report("Beta", 0, ppDeviceFontType);
      report("Gamma", 0, 0);
    });
  }
};

// Derives from TObject so that Answer can be bound to OnGetPrinter. The printer goes back through
// the reference parameter and is not owned here.
struct FontPrinterAnswer : TObject {
  TppPrinter* Printer = nullptr;
  void Answer(TObject*, IppDeviceResolution*& aPrinter) { aPrinter = Printer; }
};

// QRgb keeps red in its high colour byte, TColor in its lowest, so the channels are put together
// anew: a QRgb of 0xFFFF0000, opaque red, becomes 0x0000FF. Alpha is dropped, which lets the
// result be compared with constants such as clBlack.
TColor ComboPixel(const QImage& image, Integer x, Integer y) {
  const QRgb rgb = image.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

// The leftmost dark pixel of the rows from top to bottom, or -1.
int FontLeftmostInk(const QImage& image, int left, int top, int bottom) {
  // Columns are the outer loop, so the first hit is the leftmost one whatever its row. The row
  // bottom itself is not searched, and the limit of 96 passes over the pale edge pixels of
  // smoothed letters.
  for (int x = left; x < image.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (qGray(image.pixel(x, y)) < 96) return x;
  return -1;
}

// The form owns the combo, so combo_ is a plain pointer that is valid only while form_ lives.
class FontComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(100, 100, 300, 200);
    combo_ = new TCountingFontCombo(form_.get());
    combo_->SetParent(form_.get());
    combo_->SetBounds(8, 8, 180, 24);
  }
  // The messages are pumped after the form is gone, so whatever its destruction queued is handled
  // in this case and not in the next one.
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  void DropDownAndUp() {
    combo_->SetDroppedDown(true);
    TestKit::ProcessMessages();
    combo_->SetDroppedDown(false);
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TForm> form_;
  TCountingFontCombo* combo_ = nullptr;
};

// Showing the form makes no list. The first use makes it, and the second drop-down and GetFont
// find it already there.
TEST_F(FontComboTest, WithoutAPrinterTheScreenFontsAreListedOnce) {
  form_->Show();
  TestKit::ProcessMessages();
  EXPECT_EQ(combo_->Lists, 0) << "nothing is listed before it is needed";
  DropDownAndUp();
  DropDownAndUp();
  combo_->GetFont();
  EXPECT_EQ(combo_->Lists, 1);
  // LastDevice also starts as null, so this says something only together with the count of 1
  // above: the one list was asked for without a device.
  EXPECT_EQ(combo_->LastDevice, nullptr);
  EXPECT_EQ(combo_->Items()->Count(), 3);
  EXPECT_EQ(combo_->ItemHeight(), 15) << "96 dots per inch";
}

TEST_F(FontComboTest, GetFontAndSetFontNameWorkOnTheListAndTheText) {
  combo_->SetFontName("Alpha");
  EXPECT_EQ(combo_->Items()->Strings(combo_->ItemIndex()), "Alpha");
  // The pointer is kept to compare with a later call. GetFont refills the same object each time,
  // so a caller that needs the earlier values has to copy them first.
  TFont* font = combo_->GetFont();
  EXPECT_EQ(font->Name(), "Alpha");
  EXPECT_EQ(font->Charset(), 238) << "the entry's character set";
  combo_->SetFontName("Nowhere Sans");
  EXPECT_EQ(combo_->Text(), "Nowhere Sans") << "an unknown name is still taken as the text";
  EXPECT_EQ(combo_->GetFont()->Name(), "Nowhere Sans");
  EXPECT_EQ(combo_->GetFont(), font) << "one result font, owned by the combo";
}

TEST_F(FontComboTest, TheDroppedDownListMarksTrueTypeAndPrinterFontsAndIndentsTheText) {
  // Setting the name also fills the list, so the three families are there as rows before the box
  // drops down.
  combo_->SetFontName("Gamma");
  form_->Show();
  TestKit::ProcessMessages();
  auto* qt = static_cast<QComboBox*>(combo_->WidgetIfAllocated());
  combo_->SetDroppedDown(true);
  TestKit::ProcessMessages();
  ASSERT_TRUE(combo_->DroppedDown());
  QAbstractItemView* view = qt->view();
  // visualRect answers in viewport coordinates, so grabbing the viewport and not the whole view
  // lets the row rectangles index the image directly.
  const QImage list = view->viewport()->grab().toImage();
  const QRect alpha = view->visualRect(qt->model()->index(0, 0));
  const QRect beta = view->visualRect(qt->model()->index(1, 0));
  const QRect gamma = view->visualRect(qt->model()->index(2, 0));
  // The item's own left edge: the printer mark's left column (x 0 of the mark) is at left + 1.
  const int itemLeft = FontLeftmostInk(list, beta.left(), beta.top(), beta.bottom()) - 1;
  ASSERT_GE(itemLeft, beta.left() - 2);
  // The TrueType mark's front T starts at (5, 3), the printer's paper at (3, 1).
  EXPECT_EQ(ComboPixel(list, itemLeft + 1 + 5, alpha.top() + 3), clBlack);
  EXPECT_EQ(ComboPixel(list, itemLeft + 1 + 3, beta.top() + 1), clBlack);
  EXPECT_NE(ComboPixel(list, itemLeft + 1 + 5, gamma.top() + 3), clBlack) << "no mark for a plain font";
  // The text at 12 (the mark's width) + 3, in every row, the plain one too: clear of the mark
  // (its last column is 12), the letters' own bearing aside.
  for (const QRect& row : {alpha, beta, gamma}) {
    // The search starts right of the mark, whose columns run from itemLeft + 1 to itemLeft + 12,
    // so its ink is not taken for a letter. The lower bound therefore catches the -1 of a row
    // without text, and the upper one allows three pixels of bearing after 15.
    const int ink = FontLeftmostInk(list, itemLeft + 13, row.top(), row.bottom());
    EXPECT_GE(ink, itemLeft + 13);
    EXPECT_LE(ink, itemLeft + 18);
  }
  combo_->SetDroppedDown(false);
  TestKit::ProcessMessages();
  // Closed, the chosen name starts at 1 in the edit area: well before where the marks would end.
  const QImage closed = qt->grab().toImage();
  // Four rows at the top and bottom are left out, so the horizontal lines of the frame cannot pass
  // for letters. The check for at least 0 is needed because -1, no ink found, would also be below
  // 8.
  const int ink = FontLeftmostInk(closed, 0, 4, closed.height() - 4);
  EXPECT_GE(ink, 0);
  EXPECT_LT(ink, 8);
}

TEST(FontComboGlyphs, TheSelectedVariantsFloodTheWhiteWithTheHighlight) {
  EnsureGuiApplication();
  TForm form(nullptr);
  // Declared after the form, the combo is destroyed before it. In the other order the owner would
  // still hold a component that lives on the stack.
  TppFontComboBox combo(&form);
  TBitmap* normal = combo.TrueTypeGlyph(false);
  TBitmap* selected = combo.TrueTypeGlyph(true);
  ASSERT_EQ(normal->Width(), 12);
  // A flood fill stops at the ink, so one seed cannot speak for the whole glyph: three white spots
  // are checked. clHighlight is a system colour and has to be resolved by ColorToRGB before it can
  // equal a pixel.
  for (TPoint seed : {TPoint{0, 0}, TPoint{7, 7}, TPoint{6, 2}}) {
    EXPECT_EQ(normal->Canvas()->Pixel(seed.X, seed.Y), clWhite);
    EXPECT_EQ(selected->Canvas()->Pixel(seed.X, seed.Y), ColorToRGB(clHighlight));
  }
  EXPECT_EQ(selected->Canvas()->Pixel(5, 3), clBlack) << "the ink stays";
  EXPECT_EQ(combo.PrinterGlyph(true)->Canvas()->Pixel(0, 0), ColorToRGB(clHighlight));
  EXPECT_EQ(combo.PrinterGlyph(true)->Canvas()->Pixel(3, 1), clBlack);
}

// The printer list may have been read before the private daemon was the server: it is read
// again, and the earlier server and list come back after the case.
class FontComboPrinterTest : public printtest::CupsTest {
 protected:
  void SetUp() override {
    CupsTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before the printer list is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
  }

 private:
  // As a member it is made before SetUp runs and destroyed after TearDown, so it spans the whole
  // case.
  TPrinterServerScope serverBack_;
};

TEST_F(FontComboPrinterTest, APrintersFontsAreListedAgainOnlyWhenThePrinterNameChanges) {
  TForm form(nullptr);
  auto* combo = new TCountingFontCombo(&form);
  combo->SetParent(&form);
  TppPrinter printer;
  printer.SetPrinterName("KovarPlain");
  FontPrinterAnswer answer;
  answer.Printer = &printer;
  combo->OnGetPrinter = TppGetPrinterEvent(&answer, &FontPrinterAnswer::Answer);
  combo->RefreshFonts();
  combo->SetFontName("Nowhere");
  combo->GetFont();
  EXPECT_EQ(combo->Lists, 1);
  // A device that is not null sends CreateFontList to the real list. Its families depend on the
  // machine, so the case can only expect that there are some.
  EXPECT_EQ(combo->LastDevice, printer.GetDC()) << "the printer's own fonts";
  EXPECT_GT(combo->Items()->Count(), 0);
  // The printer object stays the same and only its name changes, so comparing pointers would miss
  // this. The first refresh afterwards makes the second list, and a further one under the same
  // name makes none.
  printer.SetPrinterName("KovarTrays");
  combo->RefreshFonts();
  EXPECT_EQ(combo->Lists, 2);
  combo->RefreshFonts();
  EXPECT_EQ(combo->Lists, 2);
}

TEST_F(FontComboPrinterTest, TheFontButtonTakesTheDialogsFontOnOKOnly) {
  // A fatal failure here leaves before the responder is replaced, so nothing has to be put back.
  ASSERT_NE(ppGetSharedPrinter(), nullptr);
  int asked = 0;
  bool confirm = true;
  // The responder answers in place of the dialog. It holds references to locals of this case, so
  // the previous one must be back before they go out of scope.
  TPrintDialogResponder previous = SetPrintDialogResponder([&](TPrintDialogRequest& request) {
    ++asked;
    EXPECT_EQ(request.Kind, TPrintDialogKind::PrinterFont);
    EXPECT_EQ(request.Font->Name(), "Courier New") << "the dialog starts from the button's font";
    // The size is raised even when the answer will be Cancel. The second request thus ends at 18
    // while the button has to stay at 14, which shows that the dialog does not work on the
    // button's own font.
    request.Font->SetSize(request.Font->Size() + 4);
    return confirm;
  });
  TForm form(nullptr);
  auto* button = new TppFontButton(&form);
  int clicks = 0;
  struct FontButtonClicks : TObject {
    // A local class cannot use the variables of the function around it, so the counter is reached
    // through a pointer.
    int* Count;
    void Clicked(TObject*) { ++*Count; }
  } counter;
  counter.Count = &clicks;
  button->OnClick = TNotifyEvent(&counter, &FontButtonClicks::Clicked);
  TFont font;
  font.SetName("Courier New");
  font.SetSize(10);
  button->SetFont(&font);
  button->Click();
  EXPECT_EQ(button->Font()->Size(), 14);
  confirm = false;
  button->Click();
  EXPECT_EQ(button->Font()->Size(), 14) << "Cancel changes nothing";
  // Without this count, a second click that opened no dialog would look the same as one that was
  // cancelled.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(clicks, 2) << "the ordinary click follows the dialog either way";
  SetPrintDialogResponder(previous);
}

// ---- the font in the settings storage ----

class FontStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { settings_ = std::make_unique<TPrivateSettingsStorage>("kovar-fontstorage"); }
  std::filesystem::path IniPath() const { return settings_->Root() / "kovar" / "DIrazade.ini"; }
  // Carriage returns are removed, so the expected text can be written with plain line feeds. A
  // file that cannot be opened reads as an empty string.
  std::string ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::erase(s, '\r');
    return s;
  }
  std::unique_ptr<TPrivateSettingsStorage> settings_;
};

TEST_F(FontStorageTest, AFontComesBackEqualUnderItsEightKeys) {
  TFont font;
  font.SetName("Courier New");
  font.SetSize(9);
  font.SetColor(clNavy);
  font.SetCharset(0);
  font.SetStyle(TFontStyles{fsBold, fsItalic});
  {
    // The inner block destroys the writing storage before the file is read, so anything it held
    // back until then has been written.
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    ppSaveFontToStorage(storage.get(), "Data Tree", "Field", &font);
  }
  // Each key is the prefix Field followed by the name of the property. The colour is stored in
  // decimal: clNavy is 0x800000, which is 8388608. The comparison covers the order of the keys
  // too.
  EXPECT_EQ(ReadIni(),
            "[Data Tree]\nFieldName=Courier New\nFieldSize=9\nFieldColor=8388608\nFieldCharset=0\n"
            "FieldBold=1\nFieldItalic=1\nFieldUnderline=0\nFieldStrikeOut=0\n");
  TFont loaded;
  // A new storage reads the values back, so they come from the file and not from the object that
  // wrote them.
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  ppLoadFontFromStorage(storage.get(), "Data Tree", "Field", &loaded);
  EXPECT_EQ(loaded.Name(), "Courier New");
  EXPECT_EQ(loaded.Size(), 9);
  EXPECT_EQ(loaded.Color(), clNavy);
  EXPECT_EQ(loaded.Charset(), 0);
  EXPECT_EQ(loaded.Style(), (TFontStyles{fsBold, fsItalic}));
}

TEST_F(FontStorageTest, MissingKeysTakeTheirDefaultsOneByOne) {
  // Opening an output stream does not create folders, so the ini's folder has to exist first.
  std::filesystem::create_directories(IniPath().parent_path());
  std::ofstream(IniPath(), std::ios::binary) << "[Partly]\r\nFontSize=20\r\nFontUnderline=1\r\n";
  // The section Empty is not in the file at all, while Partly has two of the eight keys. A size of
  // 20 with the name Arial shows that a key found does not keep the missing ones from their
  // defaults.
  const struct {
    const char* Section;
    const char* Name;
    Integer Size;
    bool Underline;
  } cases[] = {{"Empty", "Arial", 12, false}, {"Partly", "Arial", 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Section);
    TFont font;
    // The font starts with a name, style and colour that differ from the defaults, so a missing
    // key that left the old value in place would be noticed.
    font.SetName("Times New Roman");
    font.SetStyle(TFontStyles{fsBold});
    font.SetColor(clRed);
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    ppLoadFontFromStorage(storage.get(), c.Section, "Font", &font);
    EXPECT_EQ(font.Name(), c.Name);
    EXPECT_EQ(font.Size(), c.Size);
    EXPECT_EQ(font.Color(), clWindowText);
    EXPECT_EQ(font.Charset(), 1);
    EXPECT_EQ(font.Style(), c.Underline ? TFontStyles{fsUnderline} : TFontStyles{});
  }
}

}  // namespace
