// The published enumerations and sets of the export options: which page-item kinds a format
// writes, the PDF permissions and viewer preferences, the picture format of HTML pages and
// the dot-matrix printer's spacing and type.
#pragma once

#include "platform/components/Sets.h"
#include "platform/components/TypInfo.h"

// In the order of the page-item kinds 1 to 7, so that kind k is bit k - 1 of the set.
KOVAR_ENUM_TYPE(TReportExportType, reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox)
using TReportExportItems = TSet<TReportExportType>;

KOVAR_ENUM_TYPE(TPDFPermission, ppPrint, ppModify, ppCopy, ppModifyAnnot)
using TPDFPermissions = TSet<TPDFPermission>;

KOVAR_ENUM_TYPE(TPDFViewerPreference, pvHideToolbar, pvHideMenuBar, pvHideWindowUI, pvFitWindow,
                pvCenterWindow)
using TPDFViewerPreferences = TSet<TPDFViewerPreference>;

KOVAR_ENUM_TYPE(TReportImageFormat, riBitmap, riJPEG)
KOVAR_ENUM_TYPE(TPRNCharSpacing, cs10CPI, cs12CPI, cs15CPI, csCondensed)
KOVAR_ENUM_TYPE(TPRNLineSpacing, ls6LPI, ls8LPI)
KOVAR_ENUM_TYPE(TReportPrinterType, ptEpson, ptNone)

// Every item kind: the ItemsToExport every format starts with.
constexpr TReportExportItems AllReportExportItems =
    TReportExportItems::FromBits((std::uint64_t{1} << (reCheckBox + 1)) - 1);
constexpr TPDFPermissions AllPDFPermissions{ppPrint, ppModify, ppCopy, ppModifyAnnot};

// The width of one worksheet column in mm thousandths, the default column spacing.
constexpr Integer DefaultColSpacing = 16934;
