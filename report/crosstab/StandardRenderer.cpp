// Cell texts of the standard renderer and the value tracker.
#include "report/crosstab/StandardRenderer.h"

#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Total.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/ResourceManager.h"

TppMatrix* TppCrossTabRenderer::CurrentMatrix() const { return CrossTab() ? CrossTab()->Matrix() : nullptr; }

String TppCrossTabRenderer::GetCellText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  const bool totalCaption = (aRow < matrix->CaptionRowCount && matrix->IsTotalColumn(aColumn)) ||
                            (aColumn < matrix->CaptionColumnCount && matrix->IsTotalRow(aRow));
  if (totalCaption && dynamic_cast<TppTotalLabel*>(matrix->Cells(aColumn, aRow)))
    return GetTotalCaptionText(aColumn, aRow);
  return GetValueText(aColumn, aRow);
}

String TppCrossTabRenderer::GetValueText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  TppCrossTab* crossTab = CrossTab();
  const TppCellValue* cell = matrix->Cells(aColumn, aRow);
  const bool caption = matrix->IsCaptionCell(aColumn, aRow);
  Variant value;
  if (!cell->IsNull()) value = cell->Value();
  else value = Variant(caption ? BlankIfEmpty(String()) : String());
  TppElement* element = crossTab->Engine()->ElementByIndex(cell->ElementIndex());
  const TppDataType dataType = VarTypeToDataType(value.VarType());
  const String displayFormat =
      element && DataTypesCompatible(element->GetDataType(), dataType) ? element->DisplayFormat() : String();
  String text = ppFormatValue(displayFormat, dataType, value);
  if (caption) crossTab->DoGetCaptionText(element, aColumn, aRow, displayFormat, value, text);
  else if (matrix->IsTotalColumn(aColumn) || matrix->IsTotalRow(aRow))
    crossTab->DoGetTotalValueText(element, aColumn, aRow, displayFormat, value, text);
  else crossTab->DoGetValueText(element, aColumn, aRow, displayFormat, value, text);
  return text;
}

String TppCrossTabRenderer::GetTotalCaptionText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  auto* label = dynamic_cast<TppTotalLabel*>(matrix->Cells(aColumn, aRow));
  if (!label) return GetValueText(aColumn, aRow);
  TppCrossTab* crossTab = CrossTab();
  TppElement* element = crossTab->Engine()->ElementByIndex(label->ElementIndex());
  const auto* captionDef = dynamic_cast<TppTotalCaptionDef*>(element);
  const bool grandTotal = captionDef && dynamic_cast<TppGrandTotal*>(captionDef->Parent());
  String text;
  if (!label->SecondText.empty()) {
    text = grandTotal ? BlankIfEmpty(label->SecondText)
                      : BlankIfEmpty(label->Caption) + " " + BlankIfEmpty(label->SecondText);
  } else if (!label->IsNull() && label->Caption.empty()) {
    return GetValueText(aColumn, aRow);
  } else {
    text = grandTotal ? BlankIfEmpty(label->Caption) : BlankIfEmpty(label->Caption) + " " + ppLoadStr(70);
  }
  crossTab->DoGetTotalCaptionText(element, aColumn, aRow, text);
  return text;
}

void TppCrosstabValueTracker::SetColumn(Integer aColumn) {
  LastColumn = aColumn;
  TakeSnapshot(Matrix ? Matrix->CaptionRowCount : 0);
}

void TppCrosstabValueTracker::TakeSnapshot(Integer aRow) {
  Snapshot.Clear();
  for (Integer column = 0; column <= LastColumn; ++column) Snapshot.Add(TextAt(column, aRow));
}

bool TppCrosstabValueTracker::Changed(Integer aRow) {
  for (Integer column = 0; column <= LastColumn; ++column) {
    const String text = TextAt(column, aRow);
    if (column >= Snapshot.Count() || Snapshot[column] != text) return true;
  }
  return false;
}
