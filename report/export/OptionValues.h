// The option values of each export format, one record per format, shared by the published
// control options of the option component and the format options each writer reads. Both
// hold the same names, so a copy from one to the other is a copy of the record; what only one
// side has (the Excel row height, the PDF font list, an object) stays outside.
#pragma once

#include "platform/gui/Bitmap.h"
#include "report/export/ExportTypes.h"

struct THTMLOptionValues {
  TPixelFormat PixelFormat = pfDevice;
  String BackLink;
  String ForwardLink;
  bool UseTextFileName = false;
  bool ZoomableImages = false;
  bool ShowLinks = false;
  bool SingleFileOutput = false;
  String BaseURL;
  String Keywords;
  String Description;
  String Author;
  String Charset;
  String ExternalStyleSheet;
  String InlineStyleSheet;
};

struct TRTFOptionValues {
  bool RichTextAsImage = false;
  bool UseTextBox = false;
  Integer PixelsPerInch = 0;
  TPixelFormat PixelFormat = pfDevice;
};

// The Lotus and Quattro worksheets.
struct TWorksheetOptionValues {
  Integer ColSpacing = 0;
};

struct TXLSOptionValues {
  Integer ColSpacing = 0;
  bool RowSizing = false;
  String FormatChars;
  bool AutoConvertToNumber = false;
};

struct TPDFOptionValues {
  String Creator;
  String Title;
  String Author;
  String Keywords;
  String Subject;
  bool FastCompression = false;
  bool CompressImages = false;
  bool ScaleImages = false;
  TPixelFormat PixelFormat = pfDevice;
  bool RichTextAsImage = false;
  Integer PixelsPerInch = 0;
  String OwnerPassword;
  String UserPassword;
  TPDFPermissions Permissions;
  TPDFViewerPreferences ViewerPreferences;
  bool AutoEmbedFonts = false;
  TPixelFormat RichEditPixelFormat = pfDevice;
  TReportImageFormat ImageFormat = riBitmap;
};

struct TGraphicOptionValues {
  TPixelFormat PixelFormat = pfDevice;
  bool UseTextFileName = false;
  Integer PixelsPerInch = 0;
  bool GrayScale = false;
};

struct TPRNOptionValues {
  String Port;
  TPRNCharSpacing CharsPerInch = cs10CPI;
  TPRNLineSpacing LinesPerInch = ls6LPI;
  bool ContinousPaper = false;
  TReportPrinterType PrinterType = ptEpson;
};
