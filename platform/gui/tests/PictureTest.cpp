// Pictures: round trips, corrupt data, the class-name block of a stream, unknown classes and recorded
// drawings replayed.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QPicture>

#include "platform/gui/Graphics.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

TEST(JpegImage, RoundTripKeepsSizeAndApproximateColour) {
  TBitmap source;
  source.SetSize(16, 8);
  source.Canvas()->Brush()->SetColor(RGB(200, 40, 40));
  source.Canvas()->FillRect(Rect(0, 0, 16, 8));
  TJPEGImage jpeg;
  jpeg.Assign(&source);
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  // Writing leaves the position at the end of the data; without the rewind the load would start
  // there and find nothing.
  stream.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Width(), 16);
  EXPECT_EQ(back.Height(), 8);
  const TColor c = PixelToColor(back.Bitmap().Image().pixel(8, 4));
  // JPEG is lossy, so each channel may be off by up to 6. The sample comes from the middle of an
  // evenly coloured picture.
  EXPECT_NEAR(GetRValue(c), 200, 6);
  EXPECT_NEAR(GetGValue(c), 40, 6);
  EXPECT_NEAR(GetBValue(c), 40, 6);
  // Switching to grey after the first save has to reach the encoded bytes: a second image that
  // knows nothing but those bytes must report itself as grey.
  jpeg.SetGrayscale(true);
  TJPEGImage gray;
  const auto& data = jpeg.Data();
  gray.LoadFromBytes(data.data(), data.size());
  EXPECT_TRUE(gray.Grayscale());
}

TEST(JpegImage, CorruptDataRaisesAClearError) {
  TJPEGImage jpeg;
  const Byte junk[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  try {
    jpeg.LoadFromBytes(junk, sizeof junk);
    // Reached only if the load raised nothing. An exception of another type is not caught below
    // and fails the test as well.
    FAIL();
  } catch (const EInvalidGraphic& e) {
    // Only the fixed start of the message is checked; rfind with position 0 matches at the very
    // beginning or not at all, and the error number after it is left open.
    EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
  }
}

// Pins the stored layout byte by byte: the name's length in byte 0, the name in bytes 1 to 7, the
// size of the graphic in bytes 8 to 11, and the graphic itself from byte 12.
TEST(PictureData, ClassNameThenTheGraphicsSizedBlock) {
  TPicture picture;
  picture.Bitmap()->SetSize(1, 1);
  TMemoryStream stream;
  picture.WriteData(stream);
  const Byte* bytes = stream.Memory();
  // Fatal on a mismatch, because the fixed offsets below hold only for a name of seven letters.
  ASSERT_EQ(bytes[0], 7);
  EXPECT_EQ(String(reinterpret_cast<const char*>(bytes + 1), 7), "TBitmap");
  // The size is stored low byte first, so 58 lies in the stream as 58, 0, 0, 0.
  const Integer size = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (bytes[11] << 24);
  EXPECT_EQ(size, 14 + 40 + 4);  // one 24-bit-less 32-bit pixel
  EXPECT_EQ(bytes[12], 'B');
  // 12 + 58 = 70 bytes: nothing follows the graphic.
  EXPECT_EQ(stream.Size(), 12 + size);
  stream.SetPosition(0);
  TPicture back;
  back.ReadData(stream);
  // The new picture was given no graphic beforehand; ReadData has to create one of the right class
  // from the name in the stream.
  ASSERT_NE(dynamic_cast<TBitmap*>(back.Graphic()), nullptr);
  EXPECT_EQ(back.Width(), 1);
}

TEST(PictureData, UnknownClassOrExtensionIsRefused) {
  TMemoryStream stream;
  const Byte data[] = {4, 'T', 'F', 'o', 'o'};
  stream.WriteBuffer(data, sizeof data);
  stream.SetPosition(0);
  TPicture picture;
  // The data ends right after the name, without size or graphic, and the error expected is still
  // the one for a bad graphic.
  EXPECT_THROW(picture.ReadData(stream), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile("picture.xyz"), EInvalidGraphic);
  // The extension is looked up without regard to upper case and without its dot.
  EXPECT_EQ(TPicture::ClassForExtension("JPG"), TJPEGImage::StaticClass());
}

TEST(Metafiles, RecordedDrawingReplaysScaled) {
  EnsureGuiApplication();
  TMetafile metafile;
  metafile.SetWidth(10);
  metafile.SetHeight(10);
  {
    // The block destroys the recording canvas before the metafile is tested and drawn.
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Brush()->SetColor(clRed);
    canvas.Pen()->SetStyle(psClear);
    canvas.FillRect(Rect(0, 0, 5, 10));
  }
  ASSERT_FALSE(metafile.Empty());
  TBitmap target;
  target.SetSize(20, 20);
  target.Canvas()->StretchDraw(Rect(0, 0, 20, 20), &metafile);
  // The 10 x 10 recording is stretched to 20 x 20, so its red columns 0 to 4 become 0 to 9. Column
  // 9 is the last red one, and column 15 keeps the bitmap's white.
  EXPECT_EQ(target.Canvas()->Pixel(4, 10), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(9, 10), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(15, 10), clWhite);
  TMemoryStream stream;
  metafile.SaveToStream(stream);
  stream.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(stream);
  EXPECT_EQ(back.Width(), 10);
}

// Reads two bytes, low byte first. The casts matter where char is signed: 0xD7 would otherwise
// widen to a negative number and spoil the upper bits. The caller must keep at + 1 inside the
// string.
unsigned Word16(const String& b, std::size_t at) {
  return static_cast<Byte>(b[at]) | (static_cast<Byte>(b[at + 1]) << 8);
}
// The low word comes first: 0xCDD7 followed by 0x9AC6 gives 0x9AC6CDD7.
unsigned Word32(const String& b, std::size_t at) { return Word16(b, at) | (Word16(b, at + 2) << 16); }

// A 40 x 20 drawing, red on the left half and blue on the right, saved as WMF or EMF.
String SavedHalves(bool enhanced, TMetafile& metafile) {
  // The caller's metafile keeps these settings and the recording after the call, so each use
  // starts with a new one.
  metafile.SetEnhanced(enhanced);
  metafile.SetWidth(40);
  metafile.SetHeight(20);
  {
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Pen()->SetStyle(psClear);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 20, 20));
    canvas.Brush()->SetColor(clBlue);
    // The right edge of a rectangle is not filled, so red covers columns 0 to 19 and blue 20 to 39
    // without overlap.
    canvas.FillRect(Rect(20, 0, 40, 20));
  }
  TMemoryStream stream;
  metafile.SaveToStream(stream);
  // The length is passed explicitly because the data contains zero bytes, at which a plain C
  // string would end. The result is a copy and outlives the stream.
  return String(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

TEST(Metafiles, RecordingsAreSavedAsPlaceableWindowsMetafiles) {
  EnsureGuiApplication();
  TMetafile metafile;
  const String wmf = SavedHalves(false, metafile);
  // The placeable header takes 22 bytes and the standard one 18; a file that holds a drawing must
  // be longer than those 40.
  ASSERT_GT(wmf.size(), 40u);
  EXPECT_EQ(Word32(wmf, 0), 0x9AC6CDD7u);
  unsigned checksum = 0;
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored
  // right behind them at 20.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= Word16(wmf, i);
  EXPECT_EQ(Word16(wmf, 20), checksum);
  EXPECT_EQ(Word16(wmf, 10), 40u);  // bounds: right, bottom, units per inch
  EXPECT_EQ(Word16(wmf, 12), 20u);
  EXPECT_EQ(Word16(wmf, 14), 96u);
  // The standard header: in memory, nine words, version 3, the size in words after the key.
  EXPECT_EQ(Word16(wmf, 22), 1u);
  EXPECT_EQ(Word16(wmf, 24), 9u);
  EXPECT_EQ(Word16(wmf, 26), 0x0300u);
  // The field counts 16-bit words, hence the doubling, and leaves out the 22 bytes of the
  // placeable header.
  EXPECT_EQ(Word32(wmf, 28) * 2, wmf.size() - 22);
  // Window origin, window extent (y first), then the bitmap record with a 24-bit DIB.
  EXPECT_EQ(Word16(wmf, 44), 0x020Bu);
  // Each record starts with a four-byte size and a two-byte function number. The records begin at
  // 40, 50 and 60, so their functions lie at 44, 54 and 64, and the extent's parameters start at
  // 56.
  EXPECT_EQ(Word16(wmf, 54), 0x020Cu);
  EXPECT_EQ(Word16(wmf, 56), 20u);
  EXPECT_EQ(Word16(wmf, 58), 40u);
  EXPECT_EQ(Word16(wmf, 64), 0x0F43u);
  // The bitmap record starts at 60; its size, function and eleven parameter words take 4 + 2 + 22
  // = 28 bytes, which puts the DIB header at 88.
  const std::size_t dib = 60 + 28;
  EXPECT_EQ(Word32(wmf, dib + 4), 40u);
  EXPECT_EQ(Word32(wmf, dib + 8), 20u);
  EXPECT_EQ(Word16(wmf, dib + 14), 24u);
  // The bottom row first: blue, green, red of the leftmost and the rightmost pixel.
  EXPECT_EQ(wmf.substr(dib + 40, 3), String("\x00\x00\xFF", 3));
  // A row is 40 x 3 = 120 bytes, already a multiple of four, so no padding shifts this offset; the
  // last pixel starts 117 bytes into the row.
  EXPECT_EQ(wmf.substr(dib + 40 + 39 * 3, 3), String("\xFF\x00\x00", 3));
  // The closing record has a size of three words and function 0.
  EXPECT_EQ(wmf.substr(wmf.size() - 6), String("\x03\x00\x00\x00\x00\x00", 6));
}

TEST(Metafiles, EnhancedRecordingsAreSavedAsEmfSizedInHundredthsOfAMillimetre) {
  EnsureGuiApplication();
  TMetafile metafile;
  const String emf = SavedHalves(true, metafile);
  EXPECT_EQ(Word32(emf, 0), 1u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_EQ(Word32(emf, 48), emf.size());
  EXPECT_EQ(Word32(emf, 52), 3u);  // header, bitmap, end
  // 40 / 96 inch is 10.58 mm, or 1058 hundredths, and the stored edge is the last one inside,
  // 1057. The height of 20 pixels gives 529 in the same way.
  EXPECT_EQ(Word32(emf, 32) + 1, 1058u);  // frame: 40 pixels at 96 per inch, inclusive
  EXPECT_EQ(Word32(emf, 36) + 1, 529u);
  // The header record takes 108 bytes, so the type of the second record is found here.
  EXPECT_EQ(Word32(emf, 108), 81u);  // EMR_STRETCHDIBITS
  TMetafile wide;
  wide.SetWidth(96);
  // 96 pixels at 96 per inch are one inch, 25.4 mm, counted in hundredths.
  EXPECT_EQ(wide.MMWidth(), 2540);
}

TEST(Metafiles, SavedRecordingsLoadAgainAsTheirDrawing) {
  EnsureGuiApplication();
  for (bool enhanced : {false, true}) {
    SCOPED_TRACE(enhanced ? "EMF" : "WMF");
    TMetafile metafile;
    const String bytes = SavedHalves(enhanced, metafile);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
    TMetafile back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Height(), 20);
    EXPECT_EQ(back.Enhanced(), enhanced);
    ASSERT_NE(back.LoadedImage(), nullptr);
    TBitmap target;
    target.SetSize(40, 20);
    target.Canvas()->Draw(0, 0, &back);
    // Top, middle and bottom rows are sampled at the outer columns and on both sides of the colour
    // change, so a picture that is shifted, scaled or mirrored would show.
    for (int y : {0, 10, 19}) {
      EXPECT_EQ(target.Canvas()->Pixel(0, y), clRed);
      EXPECT_EQ(target.Canvas()->Pixel(19, y), clRed);
      EXPECT_EQ(target.Canvas()->Pixel(20, y), clBlue);
      EXPECT_EQ(target.Canvas()->Pixel(39, y), clBlue);
    }
    TMemoryStream again;
    back.SaveToStream(again);
    // Loading and saving again must give the same bytes, so a stored picture does not change each
    // time it passes through.
    EXPECT_EQ(String(reinterpret_cast<const char*>(again.Memory()), static_cast<std::size_t>(again.Size())), bytes);
  }
}

TEST(Metafiles, ForeignMetafilesAndOldRecordingsLoadAsTheyAre) {
  EnsureGuiApplication();
  // A placeable WMF drawing a line: kept byte for byte, drawn as the placeholder.
  String wmf("\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00\x60\x00\x30\x00\x60\x00\x00\x00\x00\x00", 20);
  // Computed here in the same way as in the saving test, so the header's bytes can be edited
  // without working out the checksum by hand.
  unsigned checksum = 0;
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= Word16(wmf, i);
  wmf += String{static_cast<char>(checksum & 0xFF), static_cast<char>(checksum >> 8)};
  wmf += String("\x01\x00\x09\x00\x00\x03\x11\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00"
                "\x05\x00\x00\x00\x13\x02\x30\x00\x60\x00\x03\x00\x00\x00\x00\x00",
                34);
  TMemoryStream stream;
  stream.WriteBuffer(wmf.data(), static_cast<Integer>(wmf.size()));
  stream.SetPosition(0);
  TMetafile foreign;
  foreign.LoadFromStream(stream);
  EXPECT_EQ(foreign.Width(), 96);
  // Unlike a recording this program saved, the foreign file yields no image, yet its size is known
  // and its bytes are written back unchanged.
  EXPECT_EQ(foreign.LoadedImage(), nullptr);
  TMemoryStream out;
  foreign.SaveToStream(out);
  EXPECT_EQ(String(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())), wmf);

  // A recording stored by earlier versions: a tag, the size and the picture's own data.
  QPicture picture;
  {
    // The painter must end before the picture's data is read; the block sees to that.
    QPainter painter(&picture);
    painter.fillRect(0, 0, 5, 10, Qt::red);
  }
  // A length of 8 takes in the literal's closing zero, so the tag fills eight bytes and the size
  // follows directly.
  String old("KVRPIC1", 8);
  const Integer size[2] = {10, 10};
  old.append(reinterpret_cast<const char*>(size), 8);
  old.append(picture.data(), picture.size());
  TMemoryStream stored;
  stored.WriteBuffer(old.data(), static_cast<Integer>(old.size()));
  stored.SetPosition(0);
  TMetafile recording;
  recording.LoadFromStream(stored);
  TBitmap target;
  target.SetSize(10, 10);
  target.Canvas()->Draw(0, 0, &recording);
  // Red was painted over columns 0 to 4 only; column 8 stays white, so the recording is drawn at
  // its own size.
  EXPECT_EQ(target.Canvas()->Pixel(2, 5), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(8, 5), clWhite);
}

}  // namespace
