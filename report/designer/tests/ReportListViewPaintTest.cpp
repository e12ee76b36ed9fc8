// The rows of the owner-drawn report lists as the screen shows them (the crosstab's field list,
// the query designer's and wizard's lists, the data views' field lists): a name's underscores
// are inside its row, and a name keeps to its own column.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractScrollArea>
#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/TestKit.h"
#include "report/designer/toolwindows/ReportListView.h"

namespace {

// Rows painted as the data views' field lists paint them.
class TPlainRowList : public TppReportListView {
  KOVAR_CLASS(TPlainRowList, TppReportListView)
  using TppReportListView::TppReportListView;
  void DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) override { PaintItem(Item, Rect, nullptr, State); }
};

// The list's rows as shown, in the coordinates of its items' rectangles.
QImage RowsPicture(TppReportListView* aList) {
  TestKit::ProcessMessages();
  auto* area = dynamic_cast<QAbstractScrollArea*>(aList->Widget());
  return (area ? area->viewport() : aList->Widget())->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns (x) of the list's pixels that are dark, as text is, in rows [y0, y1).
std::vector<int> DarkColumns(const QImage& aImage, int y0, int y1) {
  std::vector<int> columns;
  for (int x = 0; x < aImage.width(); ++x)
    for (int y = y0; y < y1 && y < aImage.height(); ++y)
      if (qGray(aImage.pixel(x, y)) < 128) {
        columns.push_back(x);
        break;
      }
  return columns;
}

class ReportListViewPaint : public ::testing::Test {
 protected:
  ReportListViewPaint() {
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    list = new TPlainRowList(form.get());
    list->SetParent(form.get());
    list->SetBounds(0, 0, 300, 200);
    list->SetViewStyle(vsReport);
    list->SetShowColumnHeaders(false);
    static_cast<TListColumn*>(list->Columns()->Add())->SetWidth(60);
    static_cast<TListColumn*>(list->Columns()->Add())->SetWidth(100);
    form->Show();
  }

  void AddRow(const String& aName) {
    TListItem* item = list->Items()->Add();
    item->SetCaption(aName);
    item->SubItems()->Add(String());  // the type column, empty: any ink in it is the name's
  }

  std::unique_ptr<TForm> form;
  TPlainRowList* list = nullptr;
};

}  // namespace

TEST_F(ReportListViewPaint, ANamesUnderscoresShowInsideItsRow) {
  // Names of underscores only: nothing shows of them when the row cuts off the text's bottom.
  for (const char* name : {"___", "_", "EMP_ALW"}) AddRow(name);
  const QImage picture = RowsPicture(list);
  const Integer rowHeight = list->Items()->Item(1)->DisplayRect(drBounds).Top -
                            list->Items()->Item(0)->DisplayRect(drBounds).Top;
  ASSERT_GT(rowHeight, 0);
  for (int row = 0; row < 2; ++row)
    EXPECT_FALSE(DarkColumns(picture, row * rowHeight, (row + 1) * rowHeight).empty()) << "row " << row;
}

TEST_F(ReportListViewPaint, ANameKeepsToItsOwnColumn) {
  AddRow("WWWWWWWWWWWWWWWWWWWWWWWW");
  const Integer rowHeight = list->Items()->Item(0)->DisplayRect(drBounds).Height();
  const std::vector<int> inked = DarkColumns(RowsPicture(list), 0, rowHeight);
  ASSERT_FALSE(inked.empty());
  EXPECT_LT(inked.back(), 60) << "the name runs on into the type column";
}
