// IppCrossTab: what a crosstab's definitions, its calculation and its renderers ask of the
// crosstab. The crosstab component implements it; a definition finds it among its parents
// (TppElement::GetCrossTab), the engine and the renderers are handed it, so none of them needs
// anything else of the component: its pipeline, its definition lists, its Modified mark, the
// events by which a report changes names, captions, values and texts, and, for the calculation
// and the renderers, the crosstab's name, report, engine, matrix, grid lines and status.
#pragma once

#include "platform/runtime/Variant.h"

class TppColumnDef;
class TppCrossTabEngine;
class TppCustomReport;
class TppDataPipeline;
class TppDimension;
class TppElement;
class TppGrandTotal;
class TppMatrix;
class TppRowDef;
class TppValueDef;

class IppCrossTab {
 public:
  virtual ~IppCrossTab() = default;

  // The pipeline the dimensions read; null when the crosstab has none.
  virtual TppDataPipeline* CrossTabPipeline() const = 0;

  // The definition lists, outermost dimension first; null for an index outside a list.
  virtual int ColumnDefCount() const = 0;
  virtual TppColumnDef* ColumnDefs(int index) const = 0;
  virtual int RowDefCount() const = 0;
  virtual TppRowDef* RowDefs(int index) const = 0;
  virtual int ValueDefCount() const = 0;
  virtual TppValueDef* ValueDefs(int index) const = 0;
  virtual int ColumnGrandTotalCount() const = 0;
  virtual TppGrandTotal* ColumnGrandTotals(int index) const = 0;
  virtual int RowGrandTotalCount() const = 0;
  virtual TppGrandTotal* RowGrandTotals(int index) const = 0;

  // A definition changed (the crosstab ignores it while it is read or loaded).
  virtual void SetModified(bool value) = 0;

  // The report's last word on a dimension's name, caption and value (and whether the record
  // is skipped); each leaves its arguments as they are when nobody handles it.
  virtual void DoGetDimensionName(TppDimension* aDimension, String& aName) = 0;
  virtual void DoGetDimensionCaption(TppDimension* aDimension, String& aCaption) = 0;
  virtual void DoGetDimensionValue(TppDimension* aDimension, Variant& aValue, bool& aSkip) = 0;

  // The name the calculation's error messages give the crosstab.
  virtual String CrossTabName() const = 0;
  // The report the crosstab is in; null when it is in none.
  virtual TppCustomReport* CrossTabReport() const = 0;
  // The calculation the crosstab owns, and the matrix it fills.
  virtual TppCrossTabEngine* Engine() const = 0;
  virtual TppMatrix* Matrix() const = 0;
  virtual bool GridLines() const = 0;
  // Shows the text as the report's status.
  virtual void ShowStatus(const String& aText) = 0;

  // The calculation's events: before and after it, each record read (which may be skipped) and
  // each value a value definition computes.
  virtual void DoBeforeCalc() = 0;
  virtual void DoAfterCalc() = 0;
  virtual void DoTraverseRecord(TppDataPipeline* aPipeline, bool& aSkip) = 0;
  virtual void DoCalcDimensionValue(TppDimension* aDimension, Variant& aValue) = 0;
  // The renderers' events: a cell about to be drawn and the texts of its kinds of cell.
  virtual void DoFormatCell(TppElement* aElement, Integer aColumn, Integer aRow) = 0;
  virtual void DoGetCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                                const Variant& aValue, String& aText) = 0;
  virtual void DoGetTotalCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, String& aText) = 0;
  virtual void DoGetTotalValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                                   const Variant& aValue, String& aText) = 0;
  virtual void DoGetValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                              const Variant& aValue, String& aText) = 0;
};
