// IppCrossTab: what a crosstab's definitions ask of the crosstab that holds them. The crosstab
// component implements it; a definition finds it among its parents (TppElement::GetCrossTab),
// so the definitions need nothing else of the component: its pipeline, its definition lists,
// its Modified mark and the three events by which a report changes a dimension's name,
// caption and value.
#pragma once

#include "platform/runtime/Variant.h"

class TppColumnDef;
class TppDataPipeline;
class TppDimension;
class TppGrandTotal;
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
};
