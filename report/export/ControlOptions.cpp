// Published property lists of the nine formats' control options, in the order a form stores them.
#include "report/export/ControlOptions.h"

namespace {

// Called first by every format's list. The member pointer is taken through T, although the field
// itself is declared in the common base.
template <class T>
void PublishItemsToExport(TPublisher<T>& p) {
  p.Property("ItemsToExport", &T::ItemsToExport);
}

// Visible is the one shared option that goes through a setter. SetVisible is virtual, so loading a
// form runs a descendant's override, which a direct write to the field would bypass.
template <class T>
void PublishVisible(TPublisher<T>& p) {
  p.Property("Visible", &T::Visible, &T::SetVisible);
}

// One list for two classes that are not descendants of each other and share only their option
// values. A property added here appears in both formats; Visible sits in the middle, after
// ZoomableImages.
template <class T>
void PublishHTMLOptions(TPublisher<T>& p) {
  PublishItemsToExport(p);
  p.Property("BackLink", &T::BackLink);
  p.Property("ForwardLink", &T::ForwardLink);
  p.Property("ShowLinks", &T::ShowLinks);
  p.Property("UseTextFileName", &T::UseTextFileName);
  p.Property("ZoomableImages", &T::ZoomableImages);
  PublishVisible(p);
  p.Property("PixelFormat", &T::PixelFormat);
  p.Property("SingleFileOutput", &T::SingleFileOutput);
  p.Property("BaseURL", &T::BaseURL);
  p.Property("Author", &T::Author);
  p.Property("Description", &T::Description);
  p.Property("Keywords", &T::Keywords);
  p.Property("Charset", &T::Charset);
  p.Property("ExternalStyleSheet", &T::ExternalStyleSheet);
  p.Property("InlineStyleSheet", &T::InlineStyleSheet);
}

// The part common to the three worksheet formats; a property added here changes what all of them
// store.
template <class T>
void PublishWorksheetOptions(TPublisher<T>& p) {
  PublishItemsToExport(p);
  PublishVisible(p);
  p.Property("ColSpacing", &T::ColSpacing);
}

}  // namespace

void THTMLControlOptions::Publish(TPublisher<THTMLControlOptions>& p) { PublishHTMLOptions(p); }

void TXHTMLControlOptions::Publish(TPublisher<TXHTMLControlOptions>& p) { PublishHTMLOptions(p); }

void TRTFControlOptions::Publish(TPublisher<TRTFControlOptions>& p) {
  using T = TRTFControlOptions;
  PublishItemsToExport(p);
  PublishVisible(p);
  p.Property("RichTextAsImage", &T::RichTextAsImage);
  p.Property("UseTextBox", &T::UseTextBox);
  p.Property("PixelFormat", &T::PixelFormat);
  p.Property("PixelsPerInch", &T::PixelsPerInch);
}

void TWK1ControlOptions::Publish(TPublisher<TWK1ControlOptions>& p) { PublishWorksheetOptions(p); }

void TWQ1ControlOptions::Publish(TPublisher<TWQ1ControlOptions>& p) { PublishWorksheetOptions(p); }

void TXLSControlOptions::Publish(TPublisher<TXLSControlOptions>& p) {
  using T = TXLSControlOptions;
  // The common worksheet properties come first and the three that only this format has follow
  // them.
  PublishWorksheetOptions(p);
  p.Property("RowSizing", &T::RowSizing);
  p.Property("FormatChars", &T::FormatChars);
  p.Property("AutoConvertToNumber", &T::AutoConvertToNumber);
}

void TPDFControlOptions::Publish(TPublisher<TPDFControlOptions>& p) {
  using T = TPDFControlOptions;
  PublishItemsToExport(p);
  p.Property("Creator", &T::Creator);
  p.Property("Title", &T::Title);
  p.Property("Author", &T::Author);
  p.Property("Keywords", &T::Keywords);
  p.Property("Subject", &T::Subject);
  p.Property("FastCompression", &T::FastCompression);
  p.Property("CompressImages", &T::CompressImages);
  p.Property("ScaleImages", &T::ScaleImages);
  // Visible has a different place in each format's list, which is why it is a helper of its own
  // and not joined with ItemsToExport.
  PublishVisible(p);
  p.Property("RichTextAsImage", &T::RichTextAsImage);
  p.Property("RichEditPixelFormat", &T::RichEditPixelFormat);
  p.Property("PixelFormat", &T::PixelFormat);
  p.Property("PixelsPerInch", &T::PixelsPerInch);
  p.Property("OwnerPassword", &T::OwnerPassword);
  p.Property("UserPassword", &T::UserPassword);
  p.Property("Permissions", &T::Permissions);
  p.Property("ViewerPreferences", &T::ViewerPreferences);
  p.Property("AutoEmbedFonts", &T::AutoEmbedFonts);
  // Lambdas are used because the getter returns a TStringList while the property is published as
  // TStrings. The setter copies the lines into the list the options own, so the caller keeps its
  // own list and the pointer handed out stays the same.
  p.Property("FontsToEmbed", [](T& o) { return static_cast<TStrings*>(o.FontsToEmbed()); },
             [](T& o, TStrings* value) { o.SetFontsToEmbed(value); });
  p.Property("ImageFormat", &T::ImageFormat);
}

void TGraphicControlOptions::Publish(TPublisher<TGraphicControlOptions>& p) {
  using T = TGraphicControlOptions;
  PublishItemsToExport(p);
  p.Property("PixelFormat", &T::PixelFormat);
  p.Property("UseTextFileName", &T::UseTextFileName);
  PublishVisible(p);
  p.Property("PixelsPerInch", &T::PixelsPerInch);
  p.Property("GrayScale", &T::GrayScale);
}

void TPRNControlOptions::Publish(TPublisher<TPRNControlOptions>& p) {
  using T = TPRNControlOptions;
  PublishItemsToExport(p);
  PublishVisible(p);
  p.Property("CharsPerInch", &T::CharsPerInch);
  p.Property("LinesPerInch", &T::LinesPerInch);
  p.Property("Port", &T::Port);
  // The quoted name is what a stored form contains, so it has to stay exactly as spelled for such
  // forms to load.
  p.Property("ContinousPaper", &T::ContinousPaper);
  p.Property("PrinterType", &T::PrinterType);
}
