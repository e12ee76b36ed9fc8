// The image, barcode and rich-text draw commands: what page streams hold of them, equality,
// and the image's bitmap form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/DrawRichText.h"

namespace {

// Parses the text into a component that holder then owns and returns that same object cast to T.
// The result is null when the text made another class, and it is valid only while holder keeps the
// component.
template <class T>
T* ReadBack(const String& text, std::unique_ptr<TComponent>& holder) {
  holder.reset(ComponentFromText(text));
  return dynamic_cast<T*>(holder.get());
}

// The painter is released before the bitmap is handed out, so no painting is still open on it when
// a test assigns it to a picture or encodes it.
std::unique_ptr<TBitmap> RedBitmap(Integer width, Integer height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas()->Brush()->SetColor(clRed);
  bitmap->Canvas()->FillRect(TRect{0, 0, width, height});
  bitmap->Canvas()->ReleasePainter();
  return bitmap;
}

// Streams the image twice, untouched and filled. The untouched one writes just its bounds, so
// whatever else shows up in the second text comes from the setters called in between.
TEST(DrawImage, StreamsItsPictureAndSwitchesOutAndBack) {
  EnsureGuiApplication();
  TppDrawImage image(nullptr);
  EXPECT_EQ(ComponentToText(&image),
            "object TppDrawImage\r\n"
            "  Left = 0\r\n"
            "  Height = 0\r\n"
            "  Top = 0\r\n"
            "  Width = 0\r\n"
            "end\r\n");

  auto bitmap = RedBitmap(4, 3);
  image.Picture()->SetGraphic(bitmap.get());
  image.SetStretch(true);
  image.SetCenter(true);
  image.SetImageName("Logo1");
  const String stored = ComponentToText(&image);
  EXPECT_NE(stored.find("  Picture.Data = {"), String::npos) << stored;
  EXPECT_NE(stored.find("  Stretch = True"), String::npos) << stored;
  EXPECT_NE(stored.find("  ImageName = 'Logo1'"), String::npos) << stored;
  // The property was not set, so it has to stay out. The name is searched without indentation, and
  // the hex digits of the picture data cannot contain it by accident.
  EXPECT_EQ(stored.find("Transparent"), String::npos) << stored;

  std::unique_ptr<TComponent> holder;
  auto* back = ReadBack<TppDrawImage>(stored, holder);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->DataType(), dtGraphic);
  // MaintainAspectRatio was left alone above and must still read as false, which shows that the
  // two flags that were set do not spill over into it.
  EXPECT_TRUE(back->Stretch() && back->Center() && !back->MaintainAspectRatio());
  EXPECT_EQ(back->ImageName(), "Logo1");
  auto* backBitmap = dynamic_cast<TBitmap*>(back->Picture()->Graphic());
  ASSERT_NE(backBitmap, nullptr);
  EXPECT_EQ(backBitmap->Width(), 4);
  // (3, 2) is the last pixel of the 4 x 3 bitmap, so a row or column lost on the way through the
  // stream would show here.
  EXPECT_EQ(backBitmap->Canvas()->Pixel(3, 2), clRed);
  EXPECT_TRUE(back->IsEqual(&image));  // images compare by place only

  // Without StorePicture the picture stays out of the stream.
  image.SetStorePicture(false);
  // The search would also match a line for StorePicture, so this demands that the flag itself is
  // not written either.
  EXPECT_EQ(ComponentToText(&image).find("Picture"), String::npos);

  // A copy holds its own picture.
  TppDrawImage copy(nullptr);
  // The copy is taken while StorePicture is still false: the flag keeps the picture out of the
  // stream, not out of Assign.
  copy.Assign(&image);
  ASSERT_NE(copy.Picture()->Graphic(), nullptr);
  EXPECT_NE(copy.Picture()->Graphic(), image.Picture()->Graphic());
  EXPECT_EQ(copy.ImageName(), "Logo1");
}

// Takes one image through four states: no graphic gives null, a bitmap is answered as itself, a
// JPEG is converted, and an icon gives null again.
TEST(DrawImage, BitmapFormByKindOfGraphic) {
  EnsureGuiApplication();
  TppDrawImage image(nullptr);
  EXPECT_EQ(image.AsBitmap(), nullptr);  // no picture

  auto bitmap = RedBitmap(6, 4);
  image.Picture()->SetGraphic(bitmap.get());
  EXPECT_EQ(image.AsBitmap(), image.Picture()->Graphic());  // its own bitmap

  TJPEGImage jpeg;
  jpeg.Assign(bitmap.get());
  image.Picture()->SetGraphic(&jpeg);
  TBitmap* converted = image.AsBitmap();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->Width(), 6);
  EXPECT_EQ(converted->Height(), 4);
  // TColor keeps red in its low byte, so the mask drops green and blue. JPEG is lossy, hence a
  // lower bound instead of a comparison with clRed.
  const TColor pixel = converted->Canvas()->Pixel(2, 2);
  EXPECT_GT(pixel & 0xFF, 200);  // red survives the JPEG round
  EXPECT_EQ(image.AsBitmap(), converted);  // made once

  TIcon icon;
  // The JPEG's conversion must not outlive its picture: the null expected for the icon also shows
  // that the bitmap made before is not answered again.
  image.SetPicture(nullptr);
  image.Picture()->SetGraphic(&icon);
  EXPECT_EQ(image.AsBitmap(), nullptr);
}

// A graphic that fails to draw above a size, as a huge picture runs out of memory.
class TFragileGraphic : public TGraphic {
  KOVAR_CLASS(TFragileGraphic, TGraphic)
 public:
  Integer Width() const override { return 400; }
  Integer Height() const override { return 200; }
  bool Empty() const override { return false; }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  void Assign(TPersistent* Source) override {
    // Instances carry no data of their own, so assigning one to another has nothing to copy. Other
    // sources go to the base class.
    if (!dynamic_cast<TFragileGraphic*>(Source)) TGraphic::Assign(Source);
  }
  void Draw(TCanvas* canvas, const TRect& rect) override {
    // The width tested is that of the target rectangle, not the graphic's fixed 400, so a smaller
    // target can succeed where the full size throws.
    if (rect.Width() > limit) throw EOutOfMemory("Out of memory");
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(rect);
  }
  // Static, so whichever instance the picture holds obeys the limit of the running case.
  static inline Integer limit = 1000;
};

TEST(DrawImage, AGraphicTooLargeToConvertGoesAtAQuarterOrNotAtAll) {
  EnsureGuiApplication();
  TPicture::RegisterFileFormat("fragile", "Fragile", TFragileGraphic::StaticClass());
  // With limit 1000 the full width of 400 is drawn. With 100 the full size throws, but a quarter,
  // 400 / 4 = 100, is not above the limit and passes. With 50 both attempts throw, and -1 stands
  // for the null result.
  for (auto [limit, expectedWidth] : {std::pair{1000, 400}, std::pair{100, 100}, std::pair{50, -1}}) {
    TFragileGraphic::limit = limit;
    TppDrawImage image(nullptr);
    TFragileGraphic graphic;
    image.Picture()->SetGraphic(&graphic);
    TBitmap* converted = image.AsBitmap();
    if (expectedWidth < 0) {
      EXPECT_EQ(converted, nullptr) << limit;
      continue;
    }
    ASSERT_NE(converted, nullptr) << limit;
    EXPECT_EQ(converted->Width(), expectedWidth);
    EXPECT_EQ(converted->Height(), expectedWidth / 2);
    // The last pixel of the top row is blue only if the drawing filled the bitmap to its right
    // edge, at the reduced size too.
    EXPECT_EQ(converted->Canvas()->Pixel(expectedWidth - 1, 0), clBlue);
  }
  TPicture::UnregisterGraphicClass(TFragileGraphic::StaticClass());
}

TEST(DrawBarCode, StreamsWhatHasNoDefaultAndComparesByPlace) {
  EnsureGuiApplication();
  TppDrawBarCode barcode(nullptr);
  const String stored = ComponentToText(&barcode);
  for (const char* written : {"  BarCodeType = bcUPC_A", "  BarColor = clBlack", "  BarWidth = 0", "  Color = clWhite",
                              "  Font.Name = "})
    EXPECT_NE(stored.find(written), String::npos) << written << "\n" << stored;
  for (const char* omitted : {"Alignment", "AutoSize", "CalcCheckDigit", "CodeOK", "Orientation", "PrintHumanReadable",
                              "Transparent", "DataType"})
    EXPECT_EQ(stored.find(omitted), String::npos) << omitted << "\n" << stored;

  barcode.SetBarCodeType(bcCode128);
  barcode.SetData("PAY-0042");
  barcode.SetOrientation(orTopToBottom);
  barcode.SetAutoSize(false);
  // 2.5 has an exact binary form, so the value read back can be compared without a tolerance.
  barcode.SetWideBarRatio(2.5f);
  std::unique_ptr<TComponent> holder;
  auto* back = ReadBack<TppDrawBarCode>(ComponentToText(&barcode), holder);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->BarCodeType(), bcCode128);
  EXPECT_EQ(back->Data(), "PAY-0042");
  EXPECT_EQ(back->Orientation(), orTopToBottom);
  EXPECT_FALSE(back->AutoSize());
  EXPECT_EQ(back->WideBarRatio(), 2.5f);

  // The two bar codes differ in type, data and orientation but share the same zero bounds, so they
  // count as equal until Top moves.
  TppDrawBarCode other(nullptr);
  other.SetData("something else");
  EXPECT_TRUE(other.IsEqual(&barcode));
  other.SetTop(10);
  EXPECT_FALSE(other.IsEqual(&barcode));
}

// Clears first, so a shorter text leaves no tail of the former one. The bytes go in without a
// length or terminator; the length is added when the component is streamed.
void PutRtf(TppDrawRichText& command, const String& rtf) {
  command.RichTextStream()->Clear();
  command.RichTextStream()->WriteBuffer(rtf.data(), static_cast<Integer>(rtf.size()));
}

TEST(DrawRichText, AnEmptyStreamIsWrittenAsLengthZero) {
  EnsureGuiApplication();
  TppDrawRichText rich(nullptr);
  EXPECT_EQ(ComponentToText(&rich),
            "object TppDrawRichText\r\n"
            "  Left = 0\r\n"
            "  Height = 0\r\n"
            "  Top = 0\r\n"
            "  Width = 0\r\n"
            "  Color = clBlack\r\n"
            "  EndCharPos = -1\r\n"
            "  StartCharPos = -1\r\n"
            "  RTFStream = {00000000}\r\n"
            "end\r\n");
}

TEST(DrawRichText, StreamsTheRtfAndComparesItLineByLine) {
  EnsureGuiApplication();
  TppDrawRichText rich(nullptr);
  PutRtf(rich, "{\\rtf1 Net pay\\par\r\n}");
  rich.SetStartCharPos(0);
  rich.SetEndCharPos(7);
  rich.SetColor(clYellow);

  TMemoryStream binary;
  WriteComponent(binary, &rich);
  // The binary property holds a 32-bit length and the RTF after it.
  const String rtf = "{\\rtf1 Net pay\\par\r\n}";
  String expectedBlock(4, '\0');
  const std::int32_t length = static_cast<std::int32_t>(rtf.size());
  // Copies the length in the machine's own byte order. The text has 21 bytes, so a little-endian
  // machine gives 15 00 00 00 in hex before the RTF.
  std::memcpy(expectedBlock.data(), &length, 4);
  expectedBlock += rtf;
  // The size is passed explicitly because the stream holds zero bytes, at which a plain C string
  // would end.
  const String bytes(reinterpret_cast<const char*>(binary.Memory()), static_cast<size_t>(binary.Size()));
  EXPECT_NE(bytes.find(expectedBlock), String::npos);

  // Writing left the position at the end, and reading starts from the current position.
  binary.SetPosition(0);
  std::unique_ptr<TComponent> holder(ReadComponent(binary));
  auto* back = dynamic_cast<TppDrawRichText*>(holder.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->DataType(), dtBLOB);
  EXPECT_EQ(back->RichTextStream()->Size(), static_cast<Int64>(rtf.size()));
  EXPECT_TRUE(back->IsEqual(&rich));

  TppDrawRichText copy(nullptr);
  copy.Assign(&rich);
  EXPECT_TRUE(copy.IsEqual(&rich));
  // Both texts have 21 bytes, so a comparison of sizes alone would call them equal.
  PutRtf(copy, "{\\rtf1 NET PAY\\par\r\n}");  // same size, other case
  EXPECT_FALSE(copy.IsEqual(&rich));
  // Restores the equal text, so the end position, 8 against 7, is the one difference left.
  PutRtf(copy, rtf);
  copy.SetEndCharPos(8);
  EXPECT_FALSE(copy.IsEqual(&rich));
}

TEST(DrawRichText, ALengthPastTheDataIsRefused) {
  EnsureGuiApplication();
  // The first four bytes give a length of 16 in little-endian order, but just three bytes follow.
  // The delete frees the component should the read succeed after all, so a failing test does not
  // leak.
  EXPECT_THROW(delete ComponentFromText("object TppDrawRichText\r\n  RTFStream = {\r\n    10000000414243}\r\nend\r\n"),
               EReadError);
}

// The lookup may answer with the entry of another class than the one asked for: TppDrawVar gets
// the entry of TppDrawText, and TppDrawLine that of TppDrawCommand.
TEST(DrawTextRtti, DescribesTextCommands) {
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppDrawVar::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->RefClass(), TppDrawText::StaticClass());
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TppDrawLine::StaticClass())->RefClass(),
            TppDrawCommand::StaticClass());
}

}  // namespace
