#include "controls/foundation/DBGrid.h"

#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSource.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/ImgList.h"

namespace {

struct DBGridRegistration {
  DBGridRegistration() {
    RegisterClass(TwwDBGrid::StaticClass());
    RegisterClass(TwwIButton::StaticClass());
  }
  ~DBGridRegistration() {
    UnRegisterClass(TwwIButton::StaticClass());
    UnRegisterClass(TwwDBGrid::StaticClass());
  }
} dbGridRegistration;

}  // namespace

void TwwDBGrid::Publish(TPublisher<TwwDBGrid>& p) {
  using G = TwwCustomDBGrid;
  // The layout computes these; a form keeps only what the layout starts from.
  p.Property("ColCount", &G::ColCount, &G::SetColCount).Stored(false);
  p.Property("RowCount", &G::RowCount, &G::SetRowCount).Stored(false);
  p.Property("FixedRows", &G::FixedRows, &G::SetFixedRows).Stored(false);
  p.Property("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).Stored(false);
  p.Property("ScrollBars", &G::ScrollBars, &G::SetScrollBars).Stored(false);
  p.Property("SaveCellExtents", &G::SaveCellExtents, &G::SetSaveCellExtents).Default(false);
  p.Property("Color", &G::Color, &G::SetColor).Type(TypeInfoColor()).Default(clWindow);

  p.Property("DataSource", &G::DataSource, &G::SetDataSource);
  p.Property("Options", &G::Options, &G::SetOptions)
      .Default(TwwDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                dgConfirmDelete, dgCancelOnExit, dgWordWrap});
  p.Property("KeyOptions", &G::KeyOptions, &G::SetKeyOptions)
      .Default(TwwDBGridKeyOptions{dgAllowDelete, dgAllowInsert});
  p.Property("MultiSelectOptions", &G::MultiSelectOptions, &G::SetMultiSelectOptions)
      .Default(TwwMultiSelectOptions{});
  p.Property("Selected", &G::Selected, &G::SetSelected);
  p.Property("UseTFields", &G::UseTFields, &G::SetUseTFields).Default(true);
  p.Property("ControlType", &G::ControlType, &G::SetControlType);
  p.Property("ControlInfoInDataset", &G::ControlInfoInDataset, &G::SetControlInfoInDataset).Default(true);
  p.Property("PictureMasks", &G::PictureMasks, &G::SetPictureMasks);
  p.Property("PictureMaskFromDataSet", &G::PictureMaskFromDataSet, &G::SetPictureMaskFromDataSet).Default(true);
  p.Property("TitleFont", &G::TitleFont, &G::SetTitleFont);
  p.Property("TitleColor", &G::TitleColor, &G::SetTitleColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("TitleAlignment", &G::TitleAlignment, &G::SetTitleAlignment).Default(taLeftJustify);
  p.Property("TitleLines", &G::TitleLines, &G::SetTitleLines).Default(1);
  p.Property("TitleButtons", &G::TitleButtons, &G::SetTitleButtons).Default(false);
  p.Property("TitleImageList", &G::TitleImageList, &G::SetTitleImageList);
  p.Property("ImageList", &G::ImageList, &G::SetImageList);
  p.Property("IndicatorColor", &G::IndicatorColor, &G::SetIndicatorColor).Default(icBlack);
  // The button is stored as the grid's child and registers itself when loaded.
  p.Property("IndicatorButton", &G::IndicatorButton, &G::SetIndicatorButton).Stored(false);
  p.Property("RowHeightPercent", &G::RowHeightPercent, &G::SetRowHeightPercent).Default(100);
  p.Property("ShowHorzScrollBar", &G::ShowHorzScrollBar, &G::SetShowHorzScrollBar).Default(true);
  p.Property("ShowVertScrollBar", &G::ShowVertScrollBar, &G::SetShowVertScrollBar).Default(true);
  p.Property("ReadOnly", &G::ReadOnly, &G::SetReadOnly).Default(false);
  p.Property("EditCalculated", &G::EditCalculated, &G::SetEditCalculated).Default(false);
  p.Property("DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing).Default(true);
  p.Property("FooterColor", &G::FooterColor, &G::SetFooterColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("FooterCellColor", &G::FooterCellColor, &G::SetFooterCellColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("FooterHeight", &G::FooterHeight, &G::SetFooterHeight).Default(0);
  p.Property("DragVertOffset", &G::DragVertOffset, &G::SetDragVertOffset).Default(15);

  p.Property("OnCalcCellColors", &G::OnCalcCellColors);
  p.Property("OnCalcTitleAttributes", &G::OnCalcTitleAttributes);
  p.Property("OnDrawTitleCell", &G::OnDrawTitleCell);
  p.Property("OnCalcTitleImage", &G::OnCalcTitleImage);
  p.Property("OnDrawDataCell", &G::OnDrawDataCell);
  p.Property("OnDrawFooterCell", &G::OnDrawFooterCell);
  p.Property("OnTitleButtonClick", &G::OnTitleButtonClick);
  p.Property("OnColEnter", &G::OnColEnter);
  p.Property("OnColExit", &G::OnColExit);
  p.Property("OnRowChanged", &G::OnRowChanged);
  p.Property("OnCellChanged", &G::OnCellChanged);
  p.Property("OnTopRowChanged", &G::OnTopRowChanged);
  p.Property("OnUpdateFooter", &G::OnUpdateFooter);
  p.Property("OnLeftColChanged", &G::OnLeftColChanged);
  p.Property("OnColumnMoved", &G::OnColumnMoved);
  p.Property("OnColWidthChanged", &TwwDBGrid::OnColWidthChanged);
  p.Property("OnFieldChanged", &G::OnFieldChanged);
  p.Property("OnCheckValue", &G::OnCheckValue);
  p.Property("OnCreateHintWindow", &G::OnCreateHintWindow);
}

void TwwDBGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TwwCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
  DrawCellLines(ARect, ACol, ARow, AState);
}
