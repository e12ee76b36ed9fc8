// The font dialog on the screen, answered with real clicks and keys: its colour list under the
// effects sets the font's colour, and a family's plain style gives an upright, regular font
// whatever faces the family shares its name with.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <functional>

#include "platform/gui/Application.h"
#include "platform/gui/FontDialog.h"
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
                  .Do([] { EXPECT_EQ(ColorList()->currentText(), QStringLiteral("Black")); })
                  .ClickOver([] { return Middle(ColorList()); })
                  .WaitFor([] { return ColorList()->view()->isVisible(); }, "the colours dropped down")
                  .Click([] {
                    QAbstractItemView* view = ColorList()->view();
                    const QModelIndex red = ColorList()->model()->index(ColorList()->findText("Red"), 0);
                    view->scrollTo(red);
                    return view->viewport()->mapToGlobal(view->visualRect(red).center());
                  })
                  .WaitFor([] { return ColorList()->currentText() == QStringLiteral("Red"); }, "Red chosen")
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

}  // namespace
