// Picture cells whose picture lies in another table: a lookup field and a calculated field
// with a lookup line, both over a real picture table, checked on screenshots of the grid.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/StringFields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

// The picture has one colour throughout, so it can be recognised by a single pixel however it is
// stretched. The string is only a holder for bytes: it is built from a range, so zero bytes inside
// the picture do not cut it short.
String PictureBytes(TColor color) {
  TBitmap picture(8, 8);
  picture.Canvas()->Brush()->SetColor(color);
  picture.Canvas()->FillRect(TRect{0, 0, 8, 8});
  const std::vector<Byte> bytes = picture.SaveToBytes();
  return String(bytes.begin(), bytes.end());
}

// Two tables stand behind the tests: PICS holds a picture per code, and STAFF holds codes that
// refer to it. Each test picks how the PHOTO field finds its picture, and the pixels of the shown
// grid decide the result.
class DBGridLookupPictures : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    TableDefinition pics;
    pics.AddField("CODE", ADS_STRING, 6).AddField("PIC", ADS_BINARY);
    pics.AddIndex("BYCODE", "CODE", true);
    Create("PICS", pics);
    pictures = Table("PICS");
    pictures->Open();
    for (const auto& [code, color] : {std::pair{"P1", clRed}, std::pair{"P2", clBlue}}) {
      pictures->Append();
      pictures->FieldByName("CODE")->SetAsString(code);
      pictures->FieldByName("PIC")->SetAsString(PictureBytes(color));
      pictures->Post();
    }
    TableDefinition staff;
    staff.AddField("NAME", ADS_STRING, 8).AddField("PICCODE", ADS_STRING, 8);
    Create("STAFF", staff);
    ADSHANDLE raw = RawOpen("STAFF");
    // The order matters to PhotoColours(). P2 becomes the first and current row, P1 the second and
    // P9 the third. PICS has no P9, so that row stands for a code that finds nothing.
    for (const char* code : {"P2", "P1", "P9"}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "NAME", "x");
      Text(raw, "PICCODE", code);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 300);
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 400, 200);
    grid->SetControlInfoInDataset(false);
    // The line starts with the field it applies to, so PHOTO is drawn as a picture although it is
    // a string field.
    grid->ControlType()->Add("PHOTO;Bitmap;Stretch To Fit;Source Copy");
    form->Show();
  }
  void TearDown() override {
    // The grid goes before the table it shows, and the staff table before the pictures, which its
    // lookup field may point to.
    form.reset();
    staffTable.reset();
    pictures.reset();
    TableFixture::TearDown();
  }
  // STAFF with persistent NAME and PICCODE and a PHOTO field of the kind given.
  void OpenStaff(TFieldKind kind) {
    staffTable = std::make_unique<TwwTable>();
    staffTable->SetDatabaseName(folder);
    staffTable->SetTableName("STAFF");
    // Fields made before Open() take the place of the ones the data set would create for itself,
    // and that is what allows PHOTO, which STAFF does not have, to stand beside them.
    for (const char* name : {"NAME", "PICCODE"}) {
      auto* field = new TStringField(staffTable.get());
      field->SetSize(8);
      field->SetFieldName(name);
      field->SetDataSet(staffTable.get());
    }
    auto* photo = new TStringField(staffTable.get());
    photo->SetSize(8);
    photo->SetFieldName("PHOTO");
    photo->SetFieldKind(kind);
    // Both branches match PICCODE with CODE and fetch PIC. The lookup field goes through the
    // pictures table the fixture already has open; the calculated field names folder, table,
    // result field and index in a text line instead.
    if (kind == fkLookup) {
      photo->SetLookupDataSet(pictures.get());
      photo->SetKeyFields("PICCODE");
      photo->SetLookupKeyFields("CODE");
      photo->SetLookupResultField("PIC");
    } else {
      staffTable->FilterCore().LookupFields()->Add(String("PHOTO;") + folder + ";PICS;PIC;BYCODE");
      staffTable->FilterCore().LookupLinks()->Add("PICCODE;CODE");
    }
    photo->SetDataSet(staffTable.get());
    staffTable->Open();
    staffTable->First();  // the current row is not compared
    source.SetDataSet(staffTable.get());
    grid->SetDataSource(&source);
  }
  // The colour at the middle of the PHOTO cell of the rows for P1 and P9 (none).
  std::vector<QRgb> PhotoColours() {
    const String file = folder + "/grid.png";
    TestKit::SaveScreenshot(form.get(), file);
    const QImage image(QString::fromStdString(file));
    // CellRect() counts from the grid's corner but the picture from the form's, so the difference
    // of the two origins is added to each cell's middle.
    const TPoint origin = grid->ClientToScreen(TPoint{0, 0});
    const TPoint formOrigin = form->ClientToScreen(TPoint{0, 0});
    const Integer column = 3;  // after the indicator, NAME and PICCODE
    std::vector<QRgb> colours;
    // Row 0 holds the titles and row 1 the current record P2, which leaves rows 2 and 3 for P1 and
    // P9. The mask drops the alpha byte: an opaque red 0xFFFF0000 becomes 0xFF0000.
    for (Integer row = 2; row <= 3; ++row) {
      const TRect cell = grid->CellRect(column, row);
      colours.push_back(image.pixel(origin.X - formOrigin.X + (cell.Left + cell.Right) / 2,
                                    origin.Y - formOrigin.Y + (cell.Top + cell.Bottom) / 2) &
                        0xFFFFFFu);
    }
    return colours;
  }

  std::unique_ptr<TTable> pictures;
  std::unique_ptr<TwwTable> staffTable;
  TDataSource source;
  std::unique_ptr<TForm> form;
  TwwDBGrid* grid = nullptr;
};

// Written without alpha, to match the masked pixels.
const QRgb kRed = 0xFF0000u, kWhite = 0xFFFFFFu;

// White in the second place means that a code without a match leaves the cell empty and does not
// repeat the picture of the row above.
TEST_F(DBGridLookupPictures, ALookupFieldShowsThePictureOfTheLookedUpRecord) {
  OpenStaff(fkLookup);
  EXPECT_EQ(PhotoColours(), (std::vector<QRgb>{kRed, kWhite}));
}

TEST_F(DBGridLookupPictures, ACalculatedFieldShowsThePictureItsLookupLineFinds) {
  OpenStaff(fkCalculated);
  EXPECT_EQ(PhotoColours(), (std::vector<QRgb>{kRed, kWhite}));
}

}  // namespace
