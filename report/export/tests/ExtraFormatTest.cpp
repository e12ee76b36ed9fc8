// The writer base driven through its protocol by a writer of the tests' own, which records
// what reaches WriteItems: the item filter, row bands, text measuring and line fitting, the
// page count, freeing items after each page and abandoning a document.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExportRoutines.h"
#include "report/export/ExtraFormat.h"

namespace {

// Counts the items alive, so that a test sees them freed and in which order.
std::vector<String>* gFreed = nullptr;

class TTracedTextItem : public TReportTextItem {
 public:
  ~TTracedTextItem() override {
    if (gFreed) gFreed->push_back(Text);
  }
};

struct RecordedItem {
  Byte Kind;
  Integer Top;
  Integer Left;
};

class TRecordingFormat : public TExtraFormat {
 public:
  void WriteItems(TReportItemList& List) override {
    std::vector<RecordedItem> band;
    for (int i = 0; i < List.Count(); ++i) band.push_back({List.Item(i)->Kind, List.Item(i)->Top, List.Item(i)->Left});
    Calls.push_back(band);
  }
  // A traced text item in place of the creator's, for the order of freeing.
  void AddTraced(const String& text) {
    auto* item = new TTracedTextItem;
    item->Kind = rkText;
    item->Text = text;
    item->Top = item->Left = 1000;
    item->Width = item->Height = 50000;
    Items().Add(item);
  }
  std::vector<std::vector<RecordedItem>> Calls;
};

class ExtraFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }

  // A shape that survives the filter unless its pen and brush are clear.
  TReportShapeItem* AddShape(Integer top, Integer left) { return writer_.AddShapeItem(top, left, 1000, 1000); }

  TRecordingFormat writer_;
};

TEST_F(ExtraFormatTest, RowBandsGroupTopsWithin2000) {
  writer_.RowBands = true;
  writer_.BeginDocument();
  const struct {
    Integer SecondTop;
    std::size_t Bands;
  } cases[] = {{3000, 1}, {3001, 2}, {-1000, 1}, {-1001, 2}};
  for (const auto& c : cases) {
    writer_.Calls.clear();
    writer_.BeginPage();
    AddShape(c.SecondTop, 500);
    AddShape(1000, 900);
    writer_.EndPage();
    EXPECT_EQ(writer_.Calls.size(), c.Bands) << c.SecondTop;
    // Two bands come in the order of their tops.
    if (c.Bands == 2) {
      EXPECT_EQ(writer_.Calls[0][0].Top, std::min<Integer>(c.SecondTop, 1000));
    }
  }
  writer_.EndDocument();
}

TEST_F(ExtraFormatTest, CompareItemPositionTreatsNearTopsAsEqual) {
  TReportItem a, b;
  const struct {
    Integer TopA, LeftA, TopB, LeftB;
    int Expected;
  } cases[] = {{1000, 5, 3000, 9, -1}, {1000, 5, 3001, 9, -1}, {3000, 5, 1000, 9, -1},
               {3001, 5, 1000, 9, 1},  {1000, 9, 2000, 5, 1},  {1000, 5, 1000, 5, 0}};
  for (const auto& c : cases) {
    a.Top = c.TopA, a.Left = c.LeftA, b.Top = c.TopB, b.Left = c.LeftB;
    EXPECT_EQ(TExtraFormat::CompareItemPosition(&a, &b), c.Expected) << c.TopA << " " << c.TopB;
  }
}

TEST_F(ExtraFormatTest, TheFilterDropsWhatIsNotWrittenAndBandsStillReachTheWriter) {
  writer_.RowBands = true;
  writer_.BeginDocument();
  writer_.ItemsToExport = AllReportExportItems - reImage;
  writer_.BeginPage();
  TReportShapeItem* clear = AddShape(1000, 100);
  clear->Pen()->SetStyle(psClear);
  clear->Brush()->SetStyle(bsClear);
  TReportShapeItem* filled = AddShape(1000, 200);
  filled->Pen()->SetStyle(psClear);
  filled->Brush()->SetStyle(bsSolid);
  writer_.AddShapeItem(1000, 300, 0, 1000);           // no height
  writer_.AddImageItem(9000, 100, 1000, 1000);        // a kind not exported
  writer_.EndPage();
  ASSERT_EQ(writer_.Calls.size(), 2u);
  const std::vector<RecordedItem>& row = writer_.Calls[0];
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].Kind, rkDropped);  // clear pen and clear brush
  EXPECT_EQ(row[1].Kind, rkShape);    // the solid brush shows
  EXPECT_EQ(row[2].Kind, rkDropped);
  // The picture's band holds only a dropped item, and still reaches the writer.
  ASSERT_EQ(writer_.Calls[1].size(), 1u);
  EXPECT_EQ(writer_.Calls[1][0].Kind, rkDropped);
  writer_.EndDocument();
}

TEST_F(ExtraFormatTest, PagesCountAndItemsAreFreedLastToFirst) {
  std::vector<String> freed;
  gFreed = &freed;
  writer_.BeginDocument();
  for (int page = 0; page < 3; ++page) {
    writer_.BeginPage();
    writer_.AddTraced("first");
    writer_.AddTraced("second");
    writer_.AddTraced("third");
    writer_.EndPage();
    EXPECT_EQ(writer_.Items().Count(), 0);
  }
  gFreed = nullptr;
  EXPECT_EQ(writer_.PageCount, 3);
  ASSERT_EQ(writer_.Calls.size(), 3u);  // without row bands: once per page
  EXPECT_EQ(writer_.Calls[0].size(), 3u);
  ASSERT_EQ(freed.size(), 9u);
  EXPECT_EQ(freed[0], "third");
  EXPECT_EQ(freed[1], "second");
  EXPECT_EQ(freed[2], "first");
  writer_.EndDocument();
}

TEST_F(ExtraFormatTest, TextItemsAreMeasuredIntoTheirBoxes) {
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  TBitmap canvasBitmap(1, 1);
  canvasBitmap.Canvas()->SetFont(&font);
  const String text = "Total 1,234.50";
  const Integer d = ScreenPixelsToMicrons(canvasBitmap.Canvas()->TextWidth(text));
  const Integer h = ScreenPixelsToMicrons(canvasBitmap.Canvas()->TextHeight(text));
  ASSERT_GT(d, 10000);

  auto makeText = [&](Integer width, Byte alignment, bool autoSize) {
    TReportTextItem* item = writer_.AddTextItem(5000, 10000, 4000, width);
    item->Font()->Assign(&font);
    item->Text = text;
    item->Alignment = alignment;
    item->AutoSize = autoSize;
    return item;
  };
  TReportTextItem* roomy = makeText(d + 20000, 2, false);
  TReportTextItem* narrow = makeText(d - 10000, 2, false);
  TReportTextItem* centred = makeText(d + 20000, 1, true);
  TReportTextItem* memo = makeText(30000, 0, false);
  memo->IsMemo = true;
  // A tab is laid out by the canvas, not summed from advances.
  TReportTextItem* tabbed = makeText(d + 20000, 0, false);
  tabbed->Text = "Total\t1,234.50";
  for (TReportTextItem* item : {roomy, narrow, centred, memo, tabbed}) writer_.MeasureTextItem(*item);

  EXPECT_EQ(roomy->TextOffset, 20000);
  EXPECT_TRUE(roomy->AutoSize);
  EXPECT_EQ(roomy->TextWidth, d);
  EXPECT_EQ(narrow->TextOffset, -10000);
  EXPECT_FALSE(narrow->AutoSize);
  // Centred in d + 20000 from 10000: it starts 10000 further and takes its measured box.
  EXPECT_EQ(centred->Left, 10000 + (d + 20000) / 2 - d / 2);
  EXPECT_EQ(centred->Width, d);
  EXPECT_EQ(centred->Height, h);
  EXPECT_EQ(centred->TextOffset, 0);
  EXPECT_EQ(memo->Width, 30000);
  EXPECT_EQ(memo->Height, 4000);
  EXPECT_TRUE(memo->AutoSize);
  EXPECT_EQ(tabbed->TextWidth, ScreenPixelsToMicrons(canvasBitmap.Canvas()->TextWidth(tabbed->Text)));
  EXPECT_NE(tabbed->TextWidth, d);
  writer_.EndPage();
}

TEST_F(ExtraFormatTest, LinesBecomeBandsAlongTheirEdge) {
  TReportLineItem* bottom = writer_.AddLineItem(10000, 2000, 5000, 30000);
  bottom->Position = lpBottomEdge;
  bottom->Pen()->SetWidth(0);
  TReportLineItem* left = writer_.AddLineItem(10000, 2000, 5000, 30000);
  left->Position = lpLeftEdge;
  left->DoubleLine = true;
  TReportLineItem* right = writer_.AddLineItem(10000, 2000, 5000, 30000);
  right->Position = lpRightEdge;
  right->Pen()->SetWidth(2);
  TReportLineItem* invisible = writer_.AddLineItem(10000, 2000, 5000, 30000);
  invisible->Pen()->SetStyle(psClear);
  for (TReportLineItem* line : {bottom, left, right, invisible}) writer_.FitLineItem(*line);

  // One screen pixel is 265 mm thousandths, plus 3.
  EXPECT_EQ(bottom->Height, 268);
  EXPECT_EQ(bottom->Top, 10000 + 5000 - 268);
  EXPECT_EQ(left->Width, 3 * 268);
  EXPECT_EQ(left->Left, 2000);
  EXPECT_EQ(right->Width, 529 + 3);  // two pixels: 529.17
  EXPECT_EQ(right->Left, 2000 + 30000 - 532);
  EXPECT_EQ(invisible->Kind, rkDropped);
  writer_.EndPage();
}

TEST_F(ExtraFormatTest, TheBufferCollectsAndCopiesToTheStream) {
  TMemoryStream out;
  writer_.Stream = &out;
  writer_.BeginDocument();
  writer_.WriteString("head;");
  writer_.WriteToBuffer("body");
  writer_.WriteToBuffer("");
  writer_.CopyBufferToStream();
  writer_.EndDocument();
  EXPECT_EQ(writer_.Buffer(), nullptr);
  EXPECT_EQ(String(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())), "head;body");
}

TEST_F(ExtraFormatTest, AbandoningADocumentWritesNothingAndKeepsNothing) {
  TMemoryStream out;
  writer_.Stream = &out;
  writer_.BeginDocument();
  writer_.BeginPage();
  writer_.AddTextItem(1000, 1000, 1000, 1000);
  writer_.WriteToBuffer("half a page");
  TBitmap picture(4, 4);
  writer_.FindImageCRC(picture, "IMG0000.JPG", true);
  writer_.AbandonDocument();
  EXPECT_EQ(writer_.Buffer(), nullptr);
  EXPECT_EQ(writer_.ImageCRCs(), nullptr);
  EXPECT_EQ(writer_.Items().Count(), 0);
  EXPECT_EQ(writer_.Stream, nullptr);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_TRUE(writer_.Calls.empty());
}

}  // namespace
