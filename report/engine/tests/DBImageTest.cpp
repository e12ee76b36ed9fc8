// Data images over a real table: BMP and JPEG pictures from blob fields with names that hold
// on regenerated pages, pictures named by a file-name field, undecodable data while the report
// generates and while it does not, pictures supplied by a handler, and the graphic type.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/components/ComponentStreams.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Graphics.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/tests/DevicePageSupport.h"

namespace dbimagetest {

// Paints a one-colour picture and returns the encoded file content as a string, which serves here
// as a plain byte container for SetAsString and WriteBuffer. With asJpeg the bitmap is re-encoded
// through TJPEGImage. JPEG is lossy, so the tests tell pictures apart by their size and not by
// their pixels.
std::string BitmapBytes(Integer width, Integer height, TColor color, bool asJpeg) {
  TBitmap bitmap(width, height, pf24bit);
  bitmap.Canvas()->Brush()->SetColor(color);
  bitmap.Canvas()->FillRect(TRect{0, 0, width, height});
  // The canvas gives up its painter before Assign or SaveToStream reads the bitmap, so drawing is
  // finished when the pixels are encoded.
  bitmap.Canvas()->ReleasePainter();
  TMemoryStream stream;
  if (asJpeg) {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToStream(stream);
  } else {
    bitmap.SaveToStream(stream);
  }
  // The length is passed explicitly because encoded pictures contain zero bytes; building the
  // string from the pointer alone would stop at the first one.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// A table of employees' pictures: a BMP and a JPEG blob and a file name per row.
class DBImageFixture : public PipelineTables {
 protected:
  struct Row {
    std::string bmp, jpeg, file;
  };

  // The base fixture comes first, then the GUI application and the class registration, because the
  // report, its band and the pictures are made on top of them. The pipeline stays null until
  // CreatePictures runs.
  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    report = NewSampleReport(&form);
    band = new TSampleBand(&form);
    band->SetReport(report);
    page.PageDef()->SetmmWidth(215900);
    page.PageDef()->SetmmHeight(279401);
  }

  // Stores the rows with IDs counting from 1 and leaves the pipeline open on the first of them.
  // Call it before AddImage, which hands the pipeline to the image. An empty list is allowed and
  // gives a table without records.
  void CreatePictures(const std::vector<Row>& rows) {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("BMP", ADS_BINARY).AddField("JPG", ADS_BINARY).AddField("PHOTOFILE", ADS_STRING, 200);
    Create("PICTURES", d);
    auto writer = Table("PICTURES");
    writer->Open();
    int id = 0;
    for (const Row& row : rows) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(++id);
      writer->FieldByName("BMP")->SetAsString(row.bmp);
      writer->FieldByName("JPG")->SetAsString(row.jpeg);
      writer->FieldByName("PHOTOFILE")->SetAsString(row.file);
      writer->Post();
    }
    // The writing table is closed before a separate table object is made for the pipeline, so the
    // tests read what was stored and not the writer's own record buffer.
    writer->Close();
    table = Table("PICTURES");
    pipeline = NewPipelineOver(&form, source, table.get(), "plPictures");
    pipeline->Open();
    pipeline->First();
  }

  // The band and the pipeline are attached before the data field is named. The image is created
  // with the form as its owner, so callers keep only a borrowed pointer.
  TppDBImage* AddImage(const String& name, const String& field, const String& graphicType = "Bitmap") {
    auto* image = new TppDBImage(&form);
    image->SetName(name);
    image->SetBand(band);
    image->SetDataPipeline(pipeline);
    image->SetGraphicType(graphicType);
    image->SetDataField(field);
    return image;
  }

  // Takes one component through a generation cycle and returns the picture command it put on the
  // page. The result is null when PrintToPage added no command, added several, or added one of
  // another kind. Exceptions pass through to the caller. The page is not cleared between calls, so
  // commands pile up.
  TppDrawImage* Generate(TppComponent* component) {
    component->StartGeneration();
    component->MarkToDraw();
    component->Print();
    // The old count is also the index of the next command: with 4 commands on the page, the new
    // one must be number 4 and the count must become 5.
    const int before = page.DrawCommandCount();
    component->PrintToPage(&page);
    if (page.DrawCommandCount() != before + 1) return nullptr;
    return dynamic_cast<TppDrawImage*>(page.GetDrawCommand(before));
  }

  // Members are destroyed in reverse order, so the table and the data source go before the form
  // and the components it owns.
  TComponent form{nullptr};
  TDataSource source{nullptr};
  std::unique_ptr<TAdsTable> table;
  TppDBPipeline* pipeline = nullptr;
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
  TppPage page{nullptr};
};

// A picture's name is the component name, the pipeline name, the field name and a record number
// counted from zero, joined without separators: Photo, plPictures, BMP and 0 give
// PhotoplPicturesBMP0.
TEST_F(DBImageFixture, BlobPicturesPrintWithOneNamePerRecordAlsoWhenRegenerated) {
  CreatePictures({{BitmapBytes(12, 8, clRed, false), BitmapBytes(16, 10, clBlue, true), ""},
                  {BitmapBytes(20, 4, clLime, false), BitmapBytes(8, 8, clYellow, true), ""},
                  {BitmapBytes(5, 5, clBlack, false), BitmapBytes(6, 3, clRed, true), ""}});
  TppDBImage* bmp = AddImage("Photo", "BMP");
  TppDBImage* jpeg = AddImage("Scan", "JPG", "JPEG");
  ASSERT_EQ(jpeg->GraphicType(), "JPEG");
  // While printing is on, a blob that cannot be decoded raises an error, so this run cannot pass
  // with empty pictures.
  report->SetPrinting(true);

  struct Seen {
    String name;
    Integer width, height;
  };
  // Walks the three records from the start and prints both images for each, so results alternate
  // BMP, JPEG. The flag tells the report whether the page is produced for the first time or again.
  // Names and sizes are copied out, which leaves the two runs comparable afterwards.
  auto run = [&](bool firstTime) {
    report->SetFirstUncachedPage(firstTime);
    std::vector<Seen> seen;
    pipeline->First();
    for (int record = 0; record < 3; ++record) {
      for (TppDBImage* image : {bmp, jpeg}) {
        TppDrawImage* command = Generate(image);
        EXPECT_NE(command, nullptr);
        // A missing command is skipped here to avoid a null dereference; the size assertion after
        // the run then stops the test.
        if (!command) continue;
        seen.push_back({command->ImageName(), command->Picture()->Width(), command->Picture()->Height()});
      }
      pipeline->Next();
    }
    return seen;
  };
  const std::vector<Seen> first = run(true);
  // Three records with two images each give six entries; entry 5 is the JPEG of the third record,
  // hence the ending JPG2.
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0].name, "PhotoplPicturesBMP0");
  EXPECT_EQ(first[1].name, "ScanplPicturesJPG0");
  EXPECT_EQ(first[2].name, "PhotoplPicturesBMP1");
  EXPECT_EQ(first[5].name, "ScanplPicturesJPG2");
  // All six sizes differ, so a picture taken from the wrong record or the wrong field shows up as
  // a wrong width or height.
  const Integer sizes[][2] = {{12, 8}, {16, 10}, {20, 4}, {8, 8}, {5, 5}, {6, 3}};
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].width, sizes[i][0]) << i;
    EXPECT_EQ(first[i].height, sizes[i][1]) << i;
  }
  // The same pages generated again from the cache name every picture as before.
  const std::vector<Seen> again = run(false);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].name, first[i].name) << i;
  report->SetPrinting(false);

  // The pictures draw on the screen device.
  page.SetAbsolutePageNo(1);
  page.SetPageNo(1);
  page.SetFirstPage(true);
  page.SetFinal(true);
  TppScreenDevice device(nullptr);
  // The page now carries the commands of both runs, twelve in all. The check asks only that the
  // device has a canvas after receiving them; it does not compare pixels.
  device.ReceivePage(&page);
  EXPECT_NE(device.Canvas(), nullptr);
}

TEST_F(DBImageFixture, UndecodableDataStopsTheReportWhileGeneratingAndIsEmptyOtherwise) {
  // The first text starts with BM, the two letters that open a BMP file, so looking at the
  // signature alone would not be enough to reject it.
  CreatePictures({{"BM this is no bitmap", "not a jpeg either", ""}});
  TppDBImage* bmp = AddImage("Photo", "BMP");
  TppDBImage* jpeg = AddImage("Scan", "JPG", "JPEG");

  // Not generating: the picture is empty.
  EXPECT_EQ(bmp->GetPicture()->Graphic(), nullptr);
  EXPECT_EQ(jpeg->GetPicture()->Graphic(), nullptr);

  report->SetPrinting(true);
  for (TppDBImage* image : {bmp, jpeg}) {
    const int before = page.DrawCommandCount();
    try {
      Generate(image);
      // ADD_FAILURE lets the loop go on to the second image and lets printing be switched off
      // again, where FAIL would leave the test at once.
      ADD_FAILURE() << "no error for " << image->Name();
    } catch (const EPrintError& e) {
      EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nInvalid Image.");
    }
    EXPECT_EQ(page.DrawCommandCount(), before) << "nothing is left on the page";
  }
  report->SetPrinting(false);
}

TEST_F(DBImageFixture, AFileNameFieldLoadsTheFileWhenItExists) {
  const std::string picture = folder + "/logo.bmp";
  {
    const std::string bytes = BitmapBytes(9, 7, clNavy, false);
    // The inner block closes the stream before the image opens the file by name.
    TFileStream file(picture, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  }
  // One row for each case: a file that exists, a path with no file behind it, and an empty name.
  CreatePictures({{"", "", picture}, {"", "", folder + "/missing.bmp"}, {"", "", ""}});
  TppDBImage* image = AddImage("Photo", "PHOTOFILE");
  ASSERT_NE(image->GetPicture()->Graphic(), nullptr);
  EXPECT_EQ(image->GetPicture()->Width(), 9);
  // Moving the pipeline is enough: the next GetPicture answers for the new record without a
  // generation cycle.
  pipeline->Next();
  EXPECT_EQ(image->GetPicture()->Graphic(), nullptr);
  pipeline->Next();
  EXPECT_EQ(image->GetPicture()->Graphic(), nullptr);
  // AutoDisplay off: nothing is read.
  pipeline->First();
  image->SetAutoDisplay(false);
  EXPECT_EQ(image->GetPicture()->Graphic(), nullptr);
  image->SetAutoDisplay(true);
  EXPECT_NE(image->GetPicture()->Graphic(), nullptr);
  // Closed data supplies nothing.
  table->Close();
  EXPECT_EQ(image->GetPicture()->Graphic(), nullptr);
}

class TPictureSupplier : public TObject {
  KOVAR_CLASS(TPictureSupplier, TObject)

  TPictureSupplier() = default;
  // The bitmap lives only until the handler returns, yet the test reads a width of 3 afterwards,
  // so the picture must not depend on it.
  void Supply(TObject* Sender, TPicture* aPicture) {
    sender = Sender;
    TBitmap bitmap(3, 2, pf24bit);
    aPicture->SetGraphic(&bitmap);
  }
  TObject* sender = nullptr;
};

// The blob is 12 wide and the handler's bitmap 3 wide, so the width alone tells which source
// supplied the picture. The record does not change in between, so installing the handler must be
// enough to replace a picture already read.
TEST_F(DBImageFixture, AHandlerSuppliesThePictureInsteadOfTheField) {
  CreatePictures({{BitmapBytes(12, 8, clRed, false), "", ""}});
  TppDBImage* image = AddImage("Photo", "BMP");
  EXPECT_EQ(image->GetPicture()->Width(), 12);
  TPictureSupplier supplier;
  image->OnGetPicture = TppPictureEvent(&supplier, &TPictureSupplier::Supply);
  EXPECT_EQ(image->GetPicture()->Width(), 3);
  EXPECT_EQ(supplier.sender, image);
  // A listener of event 69 is handed the picture too.
  TEventRecorder listener({ppEvent::ImageGetPicture});
  image->AddEventNotify(&listener);
  image->GetPicture();
  ASSERT_FALSE(listener.heard.empty());
  EXPECT_EQ(listener.lastParamName, "aPicture");
  // This calls GetPicture again and expects the very object the listener saw, so the image has to
  // keep one picture object from call to call.
  EXPECT_EQ(listener.lastParamObject, image->GetPicture());
  image->RemoveEventNotify(&listener);
}

TEST_F(DBImageFixture, GraphicTypeTakesOnlyRegisteredNames) {
  CreatePictures({});
  TppDBImage* image = AddImage("Photo", "BMP");
  EXPECT_EQ(image->GraphicType(), "Bitmap");
  EXPECT_EQ(image->GetDescription(), image->UserName() + ": BMP");

  // The known graphic types are drawn from the registered classes and kept in a list. Freeing the
  // list after each change of registration makes the next lookup build it anew; without that, JPEG
  // could still be found after its class was removed.
  UnRegisterClass(TJPEGImage::StaticClass());
  FreeGraphicTypes();
  image->SetGraphicType("JPEG");
  EXPECT_EQ(image->GraphicType(), "Bitmap");
  // The class registry is shared by the whole program, so JPEG is put back for the tests that run
  // later.
  RegisterClass(TJPEGImage::StaticClass());
  FreeGraphicTypes();
  image->SetGraphicType("PNG");
  EXPECT_EQ(image->GraphicType(), "Bitmap");

  image->SetGraphicType("MetaFile");
  EXPECT_EQ(image->GraphicType(), "MetaFile");
  EXPECT_TRUE(image->DirectDraw());
  image->SetGraphicType("Bitmap");
  EXPECT_FALSE(image->DirectDraw());
  // The name is matched without regard to case and kept as spelled, but DirectDraw follows only
  // the exact spelling MetaFile. The lower-case form is therefore accepted as a type and still
  // does not draw directly.
  image->SetGraphicType("metafile");
  EXPECT_EQ(image->GraphicType(), "metafile");
  EXPECT_FALSE(image->DirectDraw());
}

}  // namespace dbimagetest

namespace dbimagetest {

TEST(DBImageStream, ALayoutKeepsThePipelineFieldAndType) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  // Reading the text back creates components from their class names, so the image and pipeline
  // classes must be registered before ComponentFromText.
  RegisterClasses({TppDBImage::StaticClass(), TSamplePipeline::StaticClass()});
  auto layout = [](TComponent* form) {
    TppCustomReport* report = NewSampleReport(form);
    report->SetName("Report1");
    auto* band = new TSampleBand(form);
    band->SetName("Band1");
    band->SetReport(report);
    return band;
  };
  TSampleForm form(nullptr);
  form.SetName("Form1");
  auto* pipeline = new TSamplePipeline(&form);
  pipeline->SetName("plPhotos");
  TSampleBand* band = layout(&form);
  auto* image = new TppDBImage(&form);
  image->SetName("Photo");
  image->SetBand(band);
  image->SetDataPipeline(pipeline);
  image->SetDataField("PHOTO");
  image->SetGraphicType("JPEG");
  image->SetAutoDisplay(false);

  const String text = ComponentToText(&form);
  // The pipeline appears twice: as a component reference without quotes and as a quoted name
  // string.
  for (const char* line : {"DataPipeline = plPhotos", "DataField = 'PHOTO'", "GraphicType = 'JPEG'",
                           "AutoDisplay = False", "ParentDataPipeline = False", "DataPipelineName = 'plPhotos'"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;

  TSampleForm copy(nullptr);
  ComponentFromText(text, &copy);
  auto* image2 = dynamic_cast<TppDBImage*>(copy.FindComponent("Photo"));
  ASSERT_NE(image2, nullptr);
  // The reference has to resolve to the pipeline inside the copied form, not to the one of the
  // original form, which is still alive with the same name.
  EXPECT_EQ(image2->DataPipeline(), copy.FindComponent("plPhotos"));
  EXPECT_EQ(image2->DataField(), "PHOTO");
  EXPECT_EQ(image2->GraphicType(), "JPEG");
  EXPECT_FALSE(image2->AutoDisplay());
  EXPECT_FALSE(image2->DirectDraw());
  // A default image stores no graphic type.
  image->SetGraphicType("Bitmap");
  EXPECT_EQ(ComponentToText(&form).find("GraphicType"), String::npos);
}

}  // namespace dbimagetest
