// The report writer's shared enumerations. Each is one byte in stored layouts and carries its
// value names for reflection, so layouts, scripts and the enumeration registry can use them.
#pragma once
#include "platform/components/TypInfo.h"

// Declares the value sets that the report code passes around, stores and maps onto one another by
// position or by name. The order of the values matters: the ordinal of a TppLanguageType picks the
// file extension in ppLanguageExtension, so a value inserted in the middle shifts those after it.
// TppCalcType resembles TppVarType but has no document name, so vtPrintDateTime is 3 while
// ctPrintDateTime is 2, and ppCalcTypeToVarType maps the two name by name instead of casting. The
// values are used unqualified, so a new one needs a name that no other enumeration here has, even
// where two share a prefix such as ft or so.
KOVAR_ENUM_TYPE(TppLanguageType, lgDefault, lgDanish, lgDutch, lgEnglish, lgFrench, lgGerman, lgItalian,
                lgPortugueseBrazil, lgPortuguese, lgSpanish, lgSpanishMexico, lgSwedish, lgNorwegian, lgCustom)

KOVAR_ENUM_TYPE(TppDataType, dtBoolean, dtDate, dtTime, dtDateTime, dtInteger, dtSingle, dtDouble, dtExtended,
                dtCurrency, dtChar, dtString, dtVariant, dtLongint, dtBLOB, dtMemo, dtGraphic, dtNotKnown,
                dtLargeInt)

KOVAR_ENUM_TYPE(TppUnitType, utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths)

KOVAR_ENUM_TYPE(TppVarType, vtDate, vtDateTime, vtDocumentName, vtPrintDateTime, vtPageCount, vtPageSet,
                vtPageSetDesc, vtPageNo, vtPageNoDesc, vtTime)

KOVAR_ENUM_TYPE(TppCalcType, ctDate, ctDateTime, ctPrintDateTime, ctPageCount, ctPageSet, ctPageSetDesc, ctPageNo,
                ctPageNoDesc, ctTime, ctCustom)

KOVAR_ENUM_TYPE(TppVarEventType, veTraversal, veDataPipelineTraversal, vePageStart, vePageEnd, veColumnStart,
                veColumnEnd, veReportStart, veReportEnd, veGroupStart, veGroupEnd, veGroupBeforeHeader,
                veGroupBeforeFooter)

KOVAR_ENUM_TYPE(TppTextAlignment, taLeftJustified, taRightJustified, taCentered, taFullJustified)

KOVAR_ENUM_TYPE(TppBarCodeType, bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39, bcPostnet,
                bcFIM, bcCodabar, bcMSI)
KOVAR_ENUM_TYPE(TppBarCodeOrientation, orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop)
KOVAR_ENUM_TYPE(TppBreakType, btDataField, btCustomField)
KOVAR_ENUM_TYPE(TppDBCalcType, dcCount, dcSum, dcMinimum, dcMaximum, dcAverage)
KOVAR_ENUM_TYPE(TppDuplexType, dpNone, dpHorizontal, dpVertical)
KOVAR_ENUM_TYPE(TppFileType, ftComma, ftTab, ftFixedLength, ftCustom)
KOVAR_ENUM_TYPE(TppFormatType, ftBinary, ftASCII)
KOVAR_ENUM_TYPE(TppLinePositionType, lpTop, lpBottom, lpLeft, lpRight)
KOVAR_ENUM_TYPE(TppLineStyleType, lsSingle, lsDouble)
KOVAR_ENUM_TYPE(TppPassSettingType, psOnePass, psTwoPass)
KOVAR_ENUM_TYPE(TppPageSettingType, psAll, psPageList, psSinglePage, psFirstPage, psLastPage, psPageRange)
KOVAR_ENUM_TYPE(TppPageRangeType, prAll, prOddPages, prEvenPages)
KOVAR_ENUM_TYPE(TppPrintBehaviorType, pbChild, pbSection, pbFixed)
KOVAR_ENUM_TYPE(TppPrintHeightType, phStatic, phDynamic)
KOVAR_ENUM_TYPE(TppRangeBeginType, rbFirstRecord, rbLastRecord, rbCurrentRecord)
KOVAR_ENUM_TYPE(TppRangeEndType, reFirstRecord, reLastRecord, reCurrentRecord, reCount)
KOVAR_ENUM_TYPE(TppSaveToType, stDatabase, stFile)
KOVAR_ENUM_TYPE(TppSearchOperatorType, soEqual, soNotEqual, soLessThan, soLessThanOrEqualTo, soGreaterThan,
                soGreaterThanOrEqualTo, soLike, soNotLike, soBetween, soNotBetween, soInList, soNotInList, soBlank,
                soNotBlank)
KOVAR_ENUM_TYPE(TppSortOrderType, soAscending, soDescending)
