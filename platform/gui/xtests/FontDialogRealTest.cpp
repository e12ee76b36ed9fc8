// The font dialog on the screen, answered with real clicks and keys: its colour list under the
// effects sets the font's colour, and a family's plain style gives an upright, regular font
// whatever faces the family shares its name with and whatever the family calls that style
// ("Regular", "Book", "Roman"), whether the dialog opens on the family or the user clicks it.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/gui/Application.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

QFontDialog* ShownFontDialog() {
  auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

QPoint Middle(QWidget* aWidget) { return aWidget->mapToGlobal(aWidget->rect().center()); }

QComboBox* ColorList() {
  QFontDialog* dialog = ShownFontDialog();
  return dialog ? dialog->findChild<QComboBox*>(QStringLiteral("kovarFontColor")) : nullptr;
}

// The text colour of the dialog's sample (the line edit of its "Sample" group).
QColor SampleColor() {
  QFontDialog* dialog = ShownFontDialog();
  if (!dialog) return {};
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
    if (!group->findChild<QCheckBox*>())
      if (auto* sample = group->findChild<QLineEdit*>()) return sample->palette().color(QPalette::Text);
  return {};
}

QPushButton* OkButton() {
  QFontDialog* dialog = ShownFontDialog();
  auto* box = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
  return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// The list view of the dialog holding the entry, and the entry's place on the screen.
QPoint EntryOnScreen(const QString& aText, const std::function<bool(QListView*)>& aWhich) {
  QFontDialog* dialog = ShownFontDialog();
  if (!dialog) return {};
  for (QListView* list : dialog->findChildren<QListView*>()) {
    if (!aWhich(list)) continue;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex at = model->index(row, 0);
      if (at.data().toString() != aText) continue;
      list->scrollTo(at);
      return list->viewport()->mapToGlobal(list->visualRect(at).center());
    }
  }
  return {};
}

// The dialog's list labelled so ("&Font", "Font st&yle").
QListView* ListLabelled(const char* aLabel) {
  QFontDialog* dialog = ShownFontDialog();
  if (!dialog) return nullptr;
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->text() == QLatin1String(aLabel)) return qobject_cast<QListView*>(label->buddy());
  return nullptr;
}
QListView* FamilyList() { return ListLabelled("&Font"); }
QListView* StyleList() { return ListLabelled("Font st&yle"); }
QString Current(QListView* aList) { return aList ? aList->currentIndex().data().toString() : QString(); }

bool Slants(const QString& aFamily, const QString& aStyle) { return QFontDatabase::font(aFamily, aStyle, 12).italic(); }

// The weight of the family's plain face: of its upright faces the one nearest a normal weight
// (URW Bookman has Light and Demi only); -1 when every face slants.
int PlainWeight(const QString& aFamily) {
  int weight = -1;
  for (const QString& style : QFontDatabase::styles(aFamily)) {
    const int w = QFontDatabase::weight(aFamily, style);
    if (!Slants(aFamily, style) && (weight < 0 || std::abs(w - QFont::Normal) < std::abs(weight - QFont::Normal)))
      weight = w;
  }
  return weight;
}
bool IsPlain(const QString& aFamily, const QString& aStyle) {
  return !Slants(aFamily, aStyle) && QFontDatabase::weight(aFamily, aStyle) == PlainWeight(aFamily);
}
bool HasAPlainFace(const QString& aFamily) { return PlainWeight(aFamily) >= 0; }

class FontDialogRealTest : public RealInputTest {};

// Red picked from the colour list with the pointer, then OK: the font is red; the style, size
// and family stay as they were.
TEST_F(FontDialogRealTest, TheColourListSetsTheFontsColour) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("Liberation Sans");
  dialog.Font()->SetSize(12);
  dialog.Font()->SetColor(clBlack);
  bool accepted = false;
  ASSERT_TRUE(TSequence()
                  .Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
                  .WaitFor([] { return ColorList() != nullptr && ColorList()->isVisible(); },
                           "the font dialog with its colour list")
                  .Do([] {
                    EXPECT_EQ(ColorList()->currentText(), QStringLiteral("Black"));
                    EXPECT_EQ(SampleColor(), QColor(Qt::black));
                  })
                  .ClickOver([] { return Middle(ColorList()); })
                  .WaitFor([] { return ColorList()->view()->isVisible(); }, "the colours dropped down")
                  .Click([] {
                    QAbstractItemView* view = ColorList()->view();
                    const QModelIndex red = ColorList()->model()->index(ColorList()->findText("Red"), 0);
                    view->scrollTo(red);
                    return view->viewport()->mapToGlobal(view->visualRect(red).center());
                  })
                  .WaitFor([] { return ColorList()->currentText() == QStringLiteral("Red"); }, "Red chosen")
                  .Do([] { EXPECT_EQ(SampleColor(), QColor(Qt::red)) << "the sample shows the colour chosen"; })
                  .ClickOver([] { return Middle(OkButton()); })
                  .WaitFor([] { return ShownFontDialog() == nullptr; }, "the dialog closed by OK")
                  .Run());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.Font()->Color(), clRed);
  EXPECT_EQ(dialog.Font()->Name(), "Liberation Sans");
  EXPECT_EQ(dialog.Font()->Size(), 12);
  EXPECT_TRUE(dialog.Font()->Style().Empty());
}

// A colour none of the sixteen is offered as "Custom" and kept through OK.
TEST_F(FontDialogRealTest, AColourOfNoneOfTheListIsKeptAsCustom) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("Liberation Sans");
  dialog.Font()->SetSize(10);
  const TColor custom = RGB(0x12, 0x34, 0x56);
  dialog.Font()->SetColor(custom);
  bool accepted = false;
  ASSERT_TRUE(TSequence()
                  .Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
                  .WaitFor([] { return ColorList() != nullptr && ColorList()->isVisible(); },
                           "the font dialog with its colour list")
                  .Do([] { EXPECT_EQ(ColorList()->currentText(), QStringLiteral("Custom")); })
                  .ClickOver([] { return Middle(OkButton()); })
                  .WaitFor([] { return ShownFontDialog() == nullptr; }, "the dialog closed by OK")
                  .Run());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.Font()->Color(), custom);
}

// DejaVu Serif's plain face clicked in the style list of an italic font: the font is upright.
TEST_F(FontDialogRealTest, AFamilysPlainStyleGivesAnUprightFont) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("DejaVu Serif");
  dialog.Font()->SetSize(12);
  dialog.Font()->SetStyle(TFontStyles{fsItalic});
  QString plain;
  bool accepted = false;
  const auto isStyleList = [](QListView* list) {
    QFontDialog* shown = ShownFontDialog();
    const QStringList styles = QFontDatabase::styles(QStringLiteral("DejaVu Serif"));
    return shown && list->model()->rowCount() == styles.size() && list->model()->rowCount() > 0 &&
           styles.contains(list->model()->index(0, 0).data().toString());
  };
  ASSERT_TRUE(TSequence()
                  .Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
                  .WaitFor([] { return ColorList() != nullptr && ColorList()->isVisible(); }, "the font dialog")
                  .Do([&] {
                    // The family's upright regular face, as the style list names it.
                    for (const QString& style : QFontDatabase::styles(QStringLiteral("DejaVu Serif")))
                      if (plain.isEmpty() && !QFontDatabase::italic(QStringLiteral("DejaVu Serif"), style) &&
                          !QFontDatabase::bold(QStringLiteral("DejaVu Serif"), style) &&
                          !style.contains(QLatin1String("Condensed")))
                        plain = style;
                    ASSERT_FALSE(plain.isEmpty());
                  })
                  .ClickOver([&] { return EntryOnScreen(plain, isStyleList); })
                  .ClickOver([] { return Middle(OkButton()); })
                  .WaitFor([] { return ShownFontDialog() == nullptr; }, "the dialog closed by OK")
                  .Run());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.Font()->Name(), "DejaVu Serif");
  EXPECT_FALSE(dialog.Font()->Style().Contains(fsItalic)) << plain.toStdString();
  EXPECT_FALSE(dialog.Font()->Style().Contains(fsBold)) << plain.toStdString();
}

// Every installed family clicked in turn in the family list of a dialog opened on a plain font
// shows its plain face, upright and of the weight nearest normal (the dialog took the first face listed where the
// family names its plain style otherwise: DejaVu Serif's "Book" against "Regular" gave its
// condensed italic); OK on DejaVu Serif, clicked last, gives an upright regular DejaVu Serif.
TEST_F(FontDialogRealTest, EveryFamilyClickedAfterAPlainFontShowsItsPlainFace) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("Liberation Sans");
  dialog.Font()->SetSize(12);
  bool accepted = false;
  QStringList families;
  for (const QString& family : QFontDatabase::families())
    if (family != QLatin1String("DejaVu Serif") && HasAPlainFace(family)) families.append(family);
  families.append(QStringLiteral("DejaVu Serif"));
  ASSERT_TRUE(HasAPlainFace(families.last()));
  ASSERT_GT(families.size(), 1);
  TSequence steps;
  steps.Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
      .WaitFor([] { return FamilyList() != nullptr && FamilyList()->isVisible() && StyleList() != nullptr; },
               "the font dialog with its family and style lists")
      .Do([] { EXPECT_EQ(Current(StyleList()), QStringLiteral("Regular")); });
  for (const QString& family : families) {
    steps.ClickOver([family] { return EntryOnScreen(family, [](QListView* list) { return list == FamilyList(); }); })
        .WaitFor([family] { return Current(FamilyList()) == family; }, family.toStdString() + " clicked")
        .Do([family] {
          const QString style = Current(StyleList());
          EXPECT_TRUE(IsPlain(family, style)) << family.toStdString() << ": " << style.toStdString();
          const QFont shown = ShownFontDialog()->currentFont();
          EXPECT_FALSE(shown.italic()) << family.toStdString() << ": " << style.toStdString();
          EXPECT_EQ(shown.weight(), PlainWeight(family)) << family.toStdString() << ": " << style.toStdString();
        });
  }
  ASSERT_TRUE(steps.ClickOver([] { return Middle(OkButton()); })
                  .WaitFor([] { return ShownFontDialog() == nullptr; }, "the dialog closed by OK")
                  .Run());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(dialog.Font()->Name(), "DejaVu Serif");
  EXPECT_TRUE(dialog.Font()->Style().Empty());
}

// The dialog opened on a plain font of each installed family shows its plain face, and OK keeps
// the font plain; one opened bold italic shows the family's bold italic.
TEST_F(FontDialogRealTest, TheDialogOpensOnTheFamilysFaceOfTheFontsStyle) {
  struct Case {
    QString family;
    TFontStyles styles;
  };
  std::vector<Case> cases;
  // The families the dialog lists by their names alone: one that two foundries make it lists
  // with the foundry ("C059 [urw]"), which a font's name does not carry.
  for (const QString& family : QFontDatabase::families())
    if (!family.contains(QLatin1String(" [")) && HasAPlainFace(family)) cases.push_back({family, TFontStyles{}});
  cases.push_back({QStringLiteral("DejaVu Serif"), TFontStyles{fsBold, fsItalic}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family.toStdString());
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName(detail::QStringToCp1252(c.family));
    dialog.Font()->SetSize(12);
    dialog.Font()->SetStyle(c.styles);
    bool accepted = false;
    QString shown;
    ASSERT_TRUE(TSequence()
                    .Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
                    .WaitFor([] { return StyleList() != nullptr && StyleList()->isVisible(); }, "the font dialog")
                    .Do([&] {
                      EXPECT_EQ(Current(FamilyList()), c.family);
                      shown = Current(StyleList());
                    })
                    .ClickOver([] { return Middle(OkButton()); })
                    .WaitFor([] { return ShownFontDialog() == nullptr; }, "the dialog closed by OK")
                    .Run());
    EXPECT_TRUE(accepted);
    const bool italic = c.styles.Contains(fsItalic);
    EXPECT_EQ(Slants(c.family, shown), italic) << shown.toStdString();
    if (italic) EXPECT_EQ(QFontDatabase::weight(c.family, shown), QFont::Bold) << shown.toStdString();
    else EXPECT_TRUE(IsPlain(c.family, shown)) << shown.toStdString();
    EXPECT_EQ(dialog.Font()->Style(), c.styles) << shown.toStdString();
  }
}

}  // namespace
