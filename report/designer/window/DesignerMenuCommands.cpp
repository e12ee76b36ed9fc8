// The designer window's main menu as one table of items (name, message, shortcut, command):
// the menus are built from it and the language reload walks it again for the captions.
#include <string>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "report/designer/window/DesignerCommandBinding.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/ReportDialogOpeners.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

using THandler = TppCommandBinder;

struct TMenuRow {
  const char* parent;  // name of the item holding this one
  const char* name;
  int message;  // 0: a separator
  bool ellipsis;
  TShortCut shortCut;
  THandler handler;
  Integer tag;
};

TShortCut Ctrl(Word aKey) { return ShortCut(aKey, {ssCtrl}); }

using W = TppDesignerWindow;
using F = TppDesignerFileCommands;

const std::vector<TMenuRow>& MenuRows() {
  static const std::vector<TMenuRow> rows = {
      {"", "mniFile", 131, false, 0, &ppBindCommand<&F::mniFileClick>, 0},
      {"mniFile", "mniFileNew", 133, true, Ctrl('N'), &ppBindCommand<&F::FileNewClick>, 0},
      {"mniFile", "mniFileNewReport", 572, false, 0, &ppBindCommand<&F::FileNewReportClick>, 0},
      {"mniFile", "mniFileOpen", 134, false, Ctrl('O'), &ppBindCommand<&F::FileOpenClick>, 0},
      {"mniFile", "mniFileClose", 132, false, 0, &ppBindCommand<&F::FileCloseClick>, 0},
      {"mniFile", "mniFileCloseSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFileSave", 138, false, 0, &ppBindCommand<&F::FileSaveClick>, 0},
      {"mniFile", "mniFileSaveAs", 139, false, 0, &ppBindCommand<&F::FileSaveAsClick>, 0},
      {"mniFile", "mniFileSaveAsSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFileLoadSubreport", 696, false, 0, &ppBindCommand<&F::FileLoadSubreportClick>, 0},
      {"mniFile", "mniFileSaveSubreport", 697, false, 0, &ppBindCommand<&F::FileSaveSubreportClick>, 0},
      {"mniFile", "mniFileSubreportSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFileLoadFromFile", 698, false, 0, &ppBindCommand<&F::mniFileLoadFromFileClick>, 0},
      {"mniFile", "mniFileSaveToFile", 699, false, 0, &ppBindCommand<&F::mniFileSaveToFileClick>, 0},
      {"mniFile", "mniFileToFileSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFileLoadSubreportFromFile", 700, false, 0, &ppBindCommand<&F::mniFileLoadSubreportFromFileClick>, 0},
      {"mniFile", "mniFileSaveSubReportToFile", 1101, false, 0, &ppBindCommand<&F::mniFileSaveSubReportToFileClick>, 0},
      {"mniFile", "mniFileSubreportToFileSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFilePageSetup", 135, false, 0, &ppBindCommand<&W::FilePageSetupClick>, 0},
      {"mniFile", "mniFilePrint", 136, false, Ctrl('P'), &ppBindCommand<&F::FilePrintClick>, 0},
      {"mniFile", "mniFilePrintSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFilePrintToFileSetup", 137, false, 0, &ppBindCommand<&W::FilePrintToFileSetupClick>, 0},
      {"", "mniEdit", 120, false, 0, &ppBindCommand<&W::mniEditClick>, 0},
      {"mniEdit", "mniEditUndo", 130, false, 0, &ppBindCommand<&W::EditUndoClick>, 0},
      {"mniEdit", "mniEditRedo", 126, false, 0, nullptr, 0},
      {"mniEdit", "mniEditRedoSeparator", 0, false, 0, nullptr, 0},
      {"mniEdit", "mniEditCut", 123, false, Ctrl('X'), &ppBindCommand<&W::EditCutClick>, 0},
      {"mniEdit", "mniEditCopy", 122, false, Ctrl('C'), &ppBindCommand<&W::EditCopyClick>, 0},
      {"mniEdit", "mniEditPaste", 125, false, Ctrl('V'), &ppBindCommand<&W::EditPasteClick>, 0},
      {"mniEdit", "mniEditDelete", 124, false, Ctrl(VK_DELETE), &ppBindCommand<&W::EditDeleteClick>, 0},
      {"mniEdit", "mniEditSelectAll", 127, false, Ctrl('A'), &ppBindCommand<&W::EditSelectAllClick>, 0},
      {"mniEdit", "mniEditSelectAllSeparator", 0, false, 0, nullptr, 0},
      {"mniEdit", "mniEditBringToFront", 121, false, 0, &ppBindCommand<&W::EditBringToFrontClick>, 0},
      {"mniEdit", "mniEditSendToBack", 128, false, 0, &ppBindCommand<&W::EditSendToBackClick>, 0},
      {"", "mniView", 155, false, 0, &ppBindCommand<&W::mniViewClick>, 0},
      {"mniView", "mniViewRulers", 158, false, 0, &ppBindCommand<&W::mniViewRulersClick>, 0},
      {"mniView", "mniViewGridOptions", 344, true, 0, &ppBindCommand<&W::mniViewGridOptionsClick>, 0},
      {"mniView", "mniViewGridSeparator", 0, false, 0, nullptr, 0},
      {"mniView", "mniViewShowData", 159, false, 0, &ppBindCommand<&W::mniViewShowDataClick>, 0},
      {"", "mniReport", 145, false, 0, &ppBindCommand<&W::mniReportClick>, 0},
      {"mniReport", "mniReportData", 394, false, 0, &ppBindCommand<&W::mniReportDataClick>, 0},
      {"mniReport", "mniReportDataSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportTitle", 150, false, 0, &ppBindCommand<&W::mniReportTitleClick>, 0},
      {"mniReport", "mniReportSummary", 149, false, 0, &ppBindCommand<&W::mniReportSummaryClick>, 0},
      {"mniReport", "mniReportSummarySeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportHeader", 193, false, 0, &ppBindCommand<&W::mniReportHeaderClick>, 0},
      {"mniReport", "mniReportFooter", 190, false, 0, &ppBindCommand<&W::mniReportFooterClick>, 0},
      {"mniReport", "mniReportFooterSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportPageStyle", 691, false, 0, &ppBindCommand<&W::mniReportPageStyleClick>, 0},
      {"mniReport", "mniReportPageStyleSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportGroups", 146, false, Ctrl('G'), &ppBindCommand<&W::mniReportGroupsClick>, 0},
      {"mniReport", "mniReportGroupsSeparator", 0, false, 0, nullptr, 0},
      // Position 12: the outline settings item (and the text search one) go in here.
      {"mniReport", "mniReportPortrait", 148, false, 0, &ppBindCommand<&W::mniReportPortraitClick>, 0},
      {"mniReport", "mniReportLandscape", 147, false, 0, &ppBindCommand<&W::mniReportLandscapeClick>, 0},
      {"mniReport", "mniReportLandscapeSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportCachePages", 1113, false, 0, &ppBindCommand<&W::mniReportCachePagesClick>, 0},
      {"mniReport", "mniReportPassSetting", 1114, false, 0, nullptr, 0},
      {"mniReportPassSetting", "mniPassSettingOnePass", 1115, false, 0, &ppBindCommand<&W::mniPassSettingClick>, psOnePass},
      {"mniReportPassSetting", "mniPassSettingTwoPass", 1116, false, 0, &ppBindCommand<&W::mniPassSettingClick>, psTwoPass},
      {"mniReport", "mniReportPassSettingSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportUnits", 151, false, 0, nullptr, 0},
      {"mniReportUnits", "mniReportUnitsScreenPixels", 387, false, 0, &ppBindCommand<&W::mniReportUnitsClick>, utScreenPixels},
      {"mniReportUnits", "mniReportUnitsPrinterPixels", 388, false, 0, &ppBindCommand<&W::mniReportUnitsClick>, utPrinterPixels},
      {"mniReportUnits", "mniReportUnitsInches", 152, false, 0, &ppBindCommand<&W::mniReportUnitsClick>, utInches},
      {"mniReportUnits", "mniReportUnitsMillimeters", 153, false, 0, &ppBindCommand<&W::mniReportUnitsClick>, utMillimeters},
      {"mniReportUnits", "mniReportUnitsMMThousandths", 389, false, 0, &ppBindCommand<&W::mniReportUnitsClick>, utMMThousandths},
      {"", "mniHelp", 142, false, 0, nullptr, 0},
      {"mniHelp", "mniHelpTopics", 144, false, 0, &ppBindCommand<&W::mniHelpTopicsClick>, 0},
      {"mniHelp", "mniHelpSeparator", 0, false, 0, nullptr, 0},
      {"mniHelp", "mniHelpAbout", 143, false, 0, &ppBindCommand<&W::mniHelpAboutClick>, 0},
  };
  return rows;
}

String CaptionOf(const TMenuRow& aRow) {
  if (aRow.message == 0) return "-";
  return aRow.ellipsis ? ppLoadStr(aRow.message) + "..." : ppLoadStr(aRow.message);
}

const struct {
  const char* item;
  Integer kind;
  const char* bandClass;
} kBandItems[] = {{"mniReportTitle", ppBandKindNo::Title, "TppTitleBand"},
                  {"mniReportSummary", ppBandKindNo::Summary, "TppSummaryBand"},
                  {"mniReportHeader", ppBandKindNo::Header, "TppHeaderBand"},
                  {"mniReportFooter", ppBandKindNo::Footer, "TppFooterBand"},
                  {"mniReportPageStyle", ppBandKindNo::PageStyle, "TppPageStyle"}};

}  // namespace

void TppDesignerWindow::BuildMenu() {
  mnuMain = new TMainMenu(this);
  mnuMain->SetName("mnuMain");
  Byte groupIndex = 0;
  for (const TMenuRow& row : MenuRows()) {
    auto* item = new TMenuItem(this);
    item->SetName(row.name);
    item->SetCaption(CaptionOf(row));
    item->SetShortCut(row.shortCut);
    item->SetTag(row.tag);
    if (row.handler) item->OnClick = row.handler(*this);
    if (*row.parent) {
      MenuItemNamed(row.parent)->Add(item);
    } else {
      // File 10 … Help 50, so that a merged application menu can interleave.
      groupIndex = static_cast<Byte>(groupIndex + 10);
      item->SetGroupIndex(groupIndex);
      mnuMain->Items()->Add(item);
    }
  }
  mniFile = MenuItemNamed("mniFile");
  mniEdit = MenuItemNamed("mniEdit");
  mniView = MenuItemNamed("mniView");
  mniReport = MenuItemNamed("mniReport");
  MenuItemNamed("mniEditRedo")->SetEnabled(false);
  MenuItemNamed("mniViewRulers")->SetChecked(true);
  for (const char* name : {"mniPassSettingOnePass", "mniPassSettingTwoPass", "mniReportUnitsScreenPixels",
                           "mniReportUnitsPrinterPixels", "mniReportUnitsInches", "mniReportUnitsMillimeters",
                           "mniReportUnitsMMThousandths"})
    MenuItemNamed(name)->SetRadioItem(true);
  // The outline settings item stands at position 12, after the separator that follows Groups.
  auto* outline = new TMenuItem(this);
  outline->SetName("mniReportOutlineSettings");
  outline->SetCaption(ppLoadStr(1140));
  auto* outlineSeparator = new TMenuItem(this);
  outlineSeparator->SetName("mniReportOutlineSeparator");
  outlineSeparator->SetCaption("-");
  outline->OnClick = TNotifyEvent(this, &TppDesignerWindow::mniReportOutlineSettingsClick);
  mniReport->Insert(12, outline);
  mniReport->Insert(13, outlineSeparator);
  if (ppTextSearchSettingsDialogRegistered()) {
    auto* textSearch = new TMenuItem(this);
    textSearch->SetName("mniReportTextSearchSettings");
    textSearch->SetCaption(ppLoadStr(1150) + "...");
    textSearch->OnClick = TNotifyEvent(this, &TppDesignerWindow::mniReportTextSearchSettingsClick);
    mniReport->Insert(13, textSearch);
  }
  if (!hosted_) MenuItemNamed("mniFileSave")->SetShortCut(ShortCut('S', {ssCtrl}));
  SetMenu(mnuMain);
}

void TppDesignerWindow::LoadMenuCaptions() {
  for (const TMenuRow& row : MenuRows())
    if (TMenuItem* item = MenuItemNamed(row.name)) item->SetCaption(CaptionOf(row));
  if (TMenuItem* outline = MenuItemNamed("mniReportOutlineSettings")) outline->SetCaption(ppLoadStr(1140));
  if (TMenuItem* toolbars = MenuItemNamed("mniViewToolbars")) toolbars->SetCaption(ppLoadStr(499));
  if (TMenuItem* textSearch = MenuItemNamed("mniReportTextSearchSettings")) textSearch->SetCaption(ppLoadStr(1150) + "...");
}

// ---- View ----

void TppDesignerWindow::mniViewClick(TObject*) {
  MenuItemNamed("mniViewRulers")->SetChecked(pnlHorizontalRuler->Visible());
  TMenuItem* showData = MenuItemNamed("mniViewShowData");
  showData->SetChecked(showData_);
  showData->SetEnabled(currentReport_ != nullptr);
}

void TppDesignerWindow::mniViewRulersClick(TObject*) {
  TMenuItem* rulers = MenuItemNamed("mniViewRulers");
  rulers->SetChecked(!rulers->Checked());
  pnlHorizontalRuler->SetVisible(rulers->Checked());
  pnlVerticalRuler->SetVisible(rulers->Checked());
}

void TppDesignerWindow::mniViewShowDataClick(TObject*) {
  TMenuItem* showData = MenuItemNamed("mniViewShowData");
  showData->SetChecked(!showData->Checked());
  SetShowData(showData->Checked());
}

// ---- Report ----

void TppDesignerWindow::mniReportClick(TObject*) {
  if (!currentReport_) return;
  for (const auto& band : kBandItems)
    MenuItemNamed(band.item)->SetChecked(currentReport_->FindBand(band.kind) != nullptr);
  const bool isReport = currentReport_ == report_;
  MenuItemNamed("mniReportCachePages")->SetEnabled(isReport);
  MenuItemNamed("mniReportPassSetting")->SetEnabled(isReport);
  if (report_) {
    MenuItemNamed("mniReportCachePages")->SetChecked(report_->CachePages());
    MenuItemNamed("mniPassSettingOnePass")->SetChecked(report_->PassSetting() == psOnePass);
    MenuItemNamed("mniPassSettingTwoPass")->SetChecked(report_->PassSetting() == psTwoPass);
  }
  const bool portrait = currentReport_->PrinterSetup()->Orientation() == poPortrait;
  MenuItemNamed("mniReportPortrait")->SetChecked(portrait);
  MenuItemNamed("mniReportLandscape")->SetChecked(!portrait);
  TMenuItem* units = MenuItemNamed("mniReportUnits");
  for (int i = 0; i < units->Count(); ++i)
    units->Items(i)->SetChecked(units->Items(i)->Tag() == static_cast<Integer>(currentReport_->Units()));
}

void TppDesignerWindow::ToggleBand(const char* aItem, Integer aKind, const char* aClass) {
  if (!currentReport_) return;
  TMenuItem* item = MenuItemNamed(aItem);
  item->SetChecked(!item->Checked());
  if (item->Checked()) {
    if (!currentReport_->FindBand(aKind)) {
      auto* band = dynamic_cast<TppBand*>(ppCreateReportComponent(currentReport_, GetClass(aClass)));
      if (band && band->Report() != currentReport_) band->SetReport(currentReport_);
    }
  } else if (TppBand* band = currentReport_->FindBand(aKind)) {
    // Nothing can bring a deleted band back, so a band with components in it goes only on a Yes
    // the user chose: Enter answers No.
    if (band->GetObjectCount() > 0) {
      const String question = ppLoadStrFormat(1195, {band->GetDescription(), band->GetObjectCount()});
      if (MessageDlgEx(question, String(), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbNo) != mrYes) {
        item->SetChecked(true);
        return;
      }
    }
    delete band;
  }
}

void TppDesignerWindow::mniReportTitleClick(TObject*) { ToggleBand("mniReportTitle", ppBandKindNo::Title, "TppTitleBand"); }
void TppDesignerWindow::mniReportSummaryClick(TObject*) {
  ToggleBand("mniReportSummary", ppBandKindNo::Summary, "TppSummaryBand");
}
void TppDesignerWindow::mniReportHeaderClick(TObject*) {
  ToggleBand("mniReportHeader", ppBandKindNo::Header, "TppHeaderBand");
}
void TppDesignerWindow::mniReportFooterClick(TObject*) {
  ToggleBand("mniReportFooter", ppBandKindNo::Footer, "TppFooterBand");
  if (workspace_ && currentReport_) workspace_->Footer = currentReport_->FindBand(ppBandKindNo::Footer) != nullptr;
}
void TppDesignerWindow::mniReportPageStyleClick(TObject*) {
  ToggleBand("mniReportPageStyle", ppBandKindNo::PageStyle, "TppPageStyle");
}

// The printer setup and the units tell the window nothing of their changes: each command that
// changes them marks the layout itself, so closing asks to save it.
void TppDesignerWindow::mniReportPortraitClick(TObject*) {
  if (!currentReport_ || currentReport_->PrinterSetup()->Orientation() == poPortrait) return;
  currentReport_->PrinterSetup()->SetOrientation(poPortrait);
  NotifyModified();
}

void TppDesignerWindow::mniReportLandscapeClick(TObject*) {
  if (!currentReport_ || currentReport_->PrinterSetup()->Orientation() == poLandscape) return;
  currentReport_->PrinterSetup()->SetOrientation(poLandscape);
  NotifyModified();
}

void TppDesignerWindow::mniPassSettingClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!report_ || !item) return;
  report_->SetPassSetting(item->Tag() == psTwoPass ? psTwoPass : psOnePass);
}

void TppDesignerWindow::mniReportCachePagesClick(TObject*) {
  if (report_) report_->SetCachePages(!report_->CachePages());
}

void TppDesignerWindow::mniReportUnitsClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!currentReport_ || !item) return;
  for (TppUnitType unit : {utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths})
    if (item->Tag() == static_cast<Integer>(unit) && currentReport_->Units() != unit) {
      currentReport_->SetUnits(unit);
      NotifyModified();
    }
}

void TppDesignerWindow::mniReportGroupsClick(TObject*) {
  if (!currentReport_ || !ppShowGroupDialog(currentReport_)) return;
  if (workspace_) workspace_->Invalidate();
  currentReport_->SetModified(true);
}

void TppDesignerWindow::FilePrintToFileSetupClick(TObject*) {
  if (report_) ppShowPrintToFileSetupDialog(report_, currentReport_);
}

// ---- Help ----

void TppDesignerWindow::mniHelpTopicsClick(TObject*) { ShowHelp(String()); }
