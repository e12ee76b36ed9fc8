// The designer window's main menu as one table of items (name, message, shortcut, command):
// the menus are built from it and the language reload walks it again for the captions; the
// commands of View, Report and Help.
#include <string>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "report/designer/window/DesignerCommandBinding.h"
#include "report/designer/window/DesignerMenuCommands.h"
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

// One row of the main menu table. BuildMenu turns a row into a menu item, and LoadMenuCaptions
// uses its name and message again when the language changes. The tests, clicks and caption reloads
// find items by these names, so renaming one here means renaming it wherever MenuItemNamed asks
// for it.
struct TMenuRow {
  // An empty string puts the item on the menu bar itself. Otherwise the named item must stand
  // earlier in the table.
  const char* parent;  // name of the item holding this one
  const char* name;
  int message;  // 0: a separator
  // Adds "..." after the loaded text. It is false for mniFileNewReport, whose dots depend on the
  // registered wizard and are set by mniFileClick when the File menu opens.
  bool ellipsis;
  TShortCut shortCut;
  // A function that, given a window, returns the event for OnClick. Null leaves the item without a
  // click command, as for separators, Redo and items that just hold a submenu.
  THandler handler;
  // The enum value the item stands for where several items share one handler, as with the pass
  // settings and units; 0 elsewhere. Handlers compare it with the report's own value.
  Integer tag;
};

// The key is a virtual key code, which for a letter equals the code of its capital. So 'N' and
// VK_DELETE both fit, while a small 'n' would name a different key.
TShortCut Ctrl(Word aKey) { return ShortCut(aKey, {ssCtrl}); }

using E = TppDesignerEditCommands;
using F = TppDesignerFileCommands;
using M = TppDesignerMenuCommands;
using T = TppDesignerToolWindows;

// The table is built on the first call and then shared by all designer windows, so a row holds
// nothing that belongs to one window. Row order is the order on screen, and a parent must come
// before its children. Rows added to or removed from mniReport above mniReportPortrait also shift
// the fixed positions BuildMenu inserts at.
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
      {"mniFile", "mniFilePageSetup", 135, false, 0, &ppBindCommand<&M::FilePageSetupClick>, 0},
      {"mniFile", "mniFilePrint", 136, false, Ctrl('P'), &ppBindCommand<&F::FilePrintClick>, 0},
      {"mniFile", "mniFilePrintSeparator", 0, false, 0, nullptr, 0},
      {"mniFile", "mniFilePrintToFileSetup", 137, false, 0, &ppBindCommand<&M::FilePrintToFileSetupClick>, 0},
      {"", "mniEdit", 120, false, 0, &ppBindCommand<&E::mniEditClick>, 0},
      {"mniEdit", "mniEditUndo", 130, false, 0, &ppBindCommand<&E::EditUndoClick>, 0},
      {"mniEdit", "mniEditRedo", 126, false, 0, nullptr, 0},
      {"mniEdit", "mniEditRedoSeparator", 0, false, 0, nullptr, 0},
      {"mniEdit", "mniEditCut", 123, false, Ctrl('X'), &ppBindCommand<&E::EditCutClick>, 0},
      {"mniEdit", "mniEditCopy", 122, false, Ctrl('C'), &ppBindCommand<&E::EditCopyClick>, 0},
      {"mniEdit", "mniEditPaste", 125, false, Ctrl('V'), &ppBindCommand<&E::EditPasteClick>, 0},
      {"mniEdit", "mniEditDelete", 124, false, Ctrl(VK_DELETE), &ppBindCommand<&E::EditDeleteClick>, 0},
      {"mniEdit", "mniEditSelectAll", 127, false, Ctrl('A'), &ppBindCommand<&T::EditSelectAllClick>, 0},
      {"mniEdit", "mniEditSelectAllSeparator", 0, false, 0, nullptr, 0},
      {"mniEdit", "mniEditBringToFront", 121, false, 0, &ppBindCommand<&T::EditBringToFrontClick>, 0},
      {"mniEdit", "mniEditSendToBack", 128, false, 0, &ppBindCommand<&T::EditSendToBackClick>, 0},
      {"", "mniView", 155, false, 0, &ppBindCommand<&M::mniViewClick>, 0},
      {"mniView", "mniViewRulers", 158, false, 0, &ppBindCommand<&M::mniViewRulersClick>, 0},
      {"mniView", "mniViewGridOptions", 344, true, 0, &ppBindCommand<&M::mniViewGridOptionsClick>, 0},
      {"mniView", "mniViewGridSeparator", 0, false, 0, nullptr, 0},
      {"mniView", "mniViewShowData", 159, false, 0, &ppBindCommand<&M::mniViewShowDataClick>, 0},
      {"", "mniReport", 145, false, 0, &ppBindCommand<&M::mniReportClick>, 0},
      {"mniReport", "mniReportData", 394, false, 0, &ppBindCommand<&M::mniReportDataClick>, 0},
      {"mniReport", "mniReportDataSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportTitle", 150, false, 0, &ppBindCommand<&M::mniReportTitleClick>, 0},
      {"mniReport", "mniReportSummary", 149, false, 0, &ppBindCommand<&M::mniReportSummaryClick>, 0},
      {"mniReport", "mniReportSummarySeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportHeader", 193, false, 0, &ppBindCommand<&M::mniReportHeaderClick>, 0},
      {"mniReport", "mniReportFooter", 190, false, 0, &ppBindCommand<&M::mniReportFooterClick>, 0},
      {"mniReport", "mniReportFooterSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportPageStyle", 691, false, 0, &ppBindCommand<&M::mniReportPageStyleClick>, 0},
      {"mniReport", "mniReportPageStyleSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportGroups", 146, false, Ctrl('G'), &ppBindCommand<&M::mniReportGroupsClick>, 0},
      {"mniReport", "mniReportGroupsSeparator", 0, false, 0, nullptr, 0},
      // Position 12: the outline settings item (and the text search one) go in here.
      {"mniReport", "mniReportPortrait", 148, false, 0, &ppBindCommand<&M::mniReportPortraitClick>, 0},
      {"mniReport", "mniReportLandscape", 147, false, 0, &ppBindCommand<&M::mniReportLandscapeClick>, 0},
      {"mniReport", "mniReportLandscapeSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportCachePages", 1113, false, 0, &ppBindCommand<&M::mniReportCachePagesClick>, 0},
      {"mniReport", "mniReportPassSetting", 1114, false, 0, nullptr, 0},
      {"mniReportPassSetting", "mniPassSettingOnePass", 1115, false, 0, &ppBindCommand<&M::mniPassSettingClick>, psOnePass},
      {"mniReportPassSetting", "mniPassSettingTwoPass", 1116, false, 0, &ppBindCommand<&M::mniPassSettingClick>, psTwoPass},
      {"mniReport", "mniReportPassSettingSeparator", 0, false, 0, nullptr, 0},
      {"mniReport", "mniReportUnits", 151, false, 0, nullptr, 0},
      {"mniReportUnits", "mniReportUnitsScreenPixels", 387, false, 0, &ppBindCommand<&M::mniReportUnitsClick>, utScreenPixels},
      {"mniReportUnits", "mniReportUnitsPrinterPixels", 388, false, 0, &ppBindCommand<&M::mniReportUnitsClick>, utPrinterPixels},
      {"mniReportUnits", "mniReportUnitsInches", 152, false, 0, &ppBindCommand<&M::mniReportUnitsClick>, utInches},
      {"mniReportUnits", "mniReportUnitsMillimeters", 153, false, 0, &ppBindCommand<&M::mniReportUnitsClick>, utMillimeters},
      {"mniReportUnits", "mniReportUnitsMMThousandths", 389, false, 0, &ppBindCommand<&M::mniReportUnitsClick>, utMMThousandths},
      {"", "mniHelp", 142, false, 0, nullptr, 0},
      {"mniHelp", "mniHelpTopics", 144, false, 0, &ppBindCommand<&M::mniHelpTopicsClick>, 0},
      {"mniHelp", "mniHelpSeparator", 0, false, 0, nullptr, 0},
      {"mniHelp", "mniHelpAbout", 143, false, 0, &ppBindCommand<&M::mniHelpAboutClick>, 0},
  };
  return rows;
}

// A caption of "-" is what makes a menu item draw as a separator line, so message 0 must not reach
// ppLoadStr.
String CaptionOf(const TMenuRow& aRow) {
  if (aRow.message == 0) return "-";
  return aRow.ellipsis ? ppLoadStr(aRow.message) + "..." : ppLoadStr(aRow.message);
}

// Ties each band item to the band kind that decides its check mark in mniReportClick. The click
// handlers pass the same names and kinds to ToggleBand as literals, so a change here has to be
// made there too.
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

// Builds the menu in one pass over the table, then makes the adjustments the table can't express:
// the fixed states, the radio items, the items whose presence depends on registration, and the
// Save shortcut. These steps look items up by name, so they must follow the loop.
void TppDesignerMenuCommands::BuildMenu() {
  window_.mnuMain = new TMainMenu(&window_);
  window_.mnuMain->SetName("mnuMain");
  Byte groupIndex = 0;
  for (const TMenuRow& row : MenuRows()) {
    // The window is the owner and frees the item; adding it to its parent below only decides where
    // it appears.
    auto* item = new TMenuItem(&window_);
    item->SetName(row.name);
    item->SetCaption(CaptionOf(row));
    item->SetShortCut(row.shortCut);
    item->SetTag(row.tag);
    // The shared row is bound to this particular window here, so two open designers each get
    // events for their own commands.
    if (row.handler) item->OnClick = row.handler(window_);
    if (*row.parent) {
      // The parent is used at once without a check, which is why the table must list it before its
      // children.
      window_.MenuItemNamed(row.parent)->Add(item);
    } else {
      // File 10 … Help 50, so that a merged application menu can interleave.
      groupIndex = static_cast<Byte>(groupIndex + 10);
      item->SetGroupIndex(groupIndex);
      window_.mnuMain->Items()->Add(item);
    }
  }
  // The window keeps direct pointers to four of the top items. The mniReport one is needed further
  // down for the inserts.
  window_.mniFile = window_.MenuItemNamed("mniFile");
  window_.mniEdit = window_.MenuItemNamed("mniEdit");
  window_.mniView = window_.MenuItemNamed("mniView");
  window_.mniReport = window_.MenuItemNamed("mniReport");
  window_.MenuItemNamed("mniEditRedo")->SetEnabled(false);
  // The starting mark matters because mniViewRulersClick flips the mark and applies the result to
  // the rulers. mniViewClick later corrects it from the panel.
  window_.MenuItemNamed("mniViewRulers")->SetChecked(true);
  // Shows these as one-of-several choices. Their click handlers change the report but don't move
  // the mark; mniReportClick sets it from the report the next time the Report menu opens.
  for (const char* name : {"mniPassSettingOnePass", "mniPassSettingTwoPass", "mniReportUnitsScreenPixels",
                           "mniReportUnitsPrinterPixels", "mniReportUnitsInches", "mniReportUnitsMillimeters",
                           "mniReportUnitsMMThousandths"})
    window_.MenuItemNamed(name)->SetRadioItem(true);
  // The outline settings item stands at position 12, after the separator that follows Groups.
  auto* outline = new TMenuItem(&window_);
  // This item is not in the table, so LoadMenuCaptions has to reload its caption separately. The
  // same goes for the text search item below.
  outline->SetName("mniReportOutlineSettings");
  outline->SetCaption(ppLoadStr(1140));
  auto* outlineSeparator = new TMenuItem(&window_);
  outlineSeparator->SetName("mniReportOutlineSeparator");
  outlineSeparator->SetCaption("-");
  outline->OnClick = TNotifyEvent(this, &TppDesignerMenuCommands::mniReportOutlineSettingsClick);
  // Counted from 0, the table's Report rows put mniReportGroups at 10, its separator at 11 and
  // mniReportPortrait at 12. Inserting here and then at 13 moves Portrait to 14.
  window_.mniReport->Insert(12, outline);
  window_.mniReport->Insert(13, outlineSeparator);
  // Registration is tested just once, while the menu is built, so a dialog registered later gets
  // no item from here.
  if (ppTextSearchSettingsDialogRegistered()) {
    auto* textSearch = new TMenuItem(&window_);
    textSearch->SetName("mniReportTextSearchSettings");
    textSearch->SetCaption(ppLoadStr(1150) + "...");
    textSearch->OnClick = TNotifyEvent(this, &TppDesignerMenuCommands::mniReportTextSearchSettingsClick);
    // Position 13 is the outline separator's place at this point, so the item slips in between:
    // outline 12, text search 13, separator 14, Portrait 15. Inserting it before the separator was
    // in place would reverse the last two.
    window_.mniReport->Insert(13, textSearch);
  }
  // The table gives Save no shortcut, so in a hosted window Ctrl+S is not bound to it here.
  if (!window_.Hosted()) window_.MenuItemNamed("mniFileSave")->SetShortCut(ShortCut('S', {ssCtrl}));
  window_.SetMenu(window_.mnuMain);
}

// Changes captions in place and leaves marks, shortcuts, enabled states and events alone, so it
// can run on a menu in use. It also resets mniFileNewReport to the text without dots, which
// mniFileClick completes when the File menu next opens.
void TppDesignerMenuCommands::LoadMenuCaptions() {
  for (const TMenuRow& row : MenuRows())
    if (TMenuItem* item = window_.MenuItemNamed(row.name)) item->SetCaption(CaptionOf(row));
  if (TMenuItem* outline = window_.MenuItemNamed("mniReportOutlineSettings")) outline->SetCaption(ppLoadStr(1140));
  // mniViewToolbars is neither in the table nor added by BuildMenu, so it may be absent; the test
  // skips it then.
  if (TMenuItem* toolbars = window_.MenuItemNamed("mniViewToolbars")) toolbars->SetCaption(ppLoadStr(499));
  if (TMenuItem* textSearch = window_.MenuItemNamed("mniReportTextSearchSettings"))
    textSearch->SetCaption(ppLoadStr(1150) + "...");
}

// ---- View ----

void TppDesignerMenuCommands::mniViewClick(TObject*) {
  // The horizontal panel answers for both rulers, since mniViewRulersClick shows and hides the two
  // together.
  window_.MenuItemNamed("mniViewRulers")->SetChecked(window_.pnlHorizontalRuler->Visible());
  TMenuItem* showData = window_.MenuItemNamed("mniViewShowData");
  // mniViewShowDataClick flips this mark to get the new setting, so the mark has to match the
  // window before the user can click the item.
  showData->SetChecked(window_.ShowData());
  showData->SetEnabled(window_.CurrentReport() != nullptr);
}

void TppDesignerMenuCommands::mniViewRulersClick(TObject*) {
  // The mark is flipped first and then applied to both panels, so the two rulers end up alike even
  // if one of them had been changed on its own.
  TMenuItem* rulers = window_.MenuItemNamed("mniViewRulers");
  rulers->SetChecked(!rulers->Checked());
  window_.pnlHorizontalRuler->SetVisible(rulers->Checked());
  window_.pnlVerticalRuler->SetVisible(rulers->Checked());
}

void TppDesignerMenuCommands::mniViewShowDataClick(TObject*) {
  TMenuItem* showData = window_.MenuItemNamed("mniViewShowData");
  showData->SetChecked(!showData->Checked());
  window_.SetShowData(showData->Checked());
}

// ---- Report ----

void TppDesignerMenuCommands::mniReportClick(TObject*) {
  // Without a current report the marks simply stay as they were.
  if (!window_.CurrentReport()) return;
  // ToggleBand takes the mark as the present state, so it must be refreshed here. With a stale
  // check mark for a band already gone, the next click would just clear the mark instead of adding
  // the band.
  for (const auto& band : kBandItems)
    window_.MenuItemNamed(band.item)->SetChecked(window_.CurrentReport()->FindBand(band.kind) != nullptr);
  // Page caching and the pass setting belong to the main report. On a subreport's tab the items
  // are disabled, yet their marks still show the main report's values.
  const bool isReport = window_.CurrentReport() == window_.Report();
  window_.MenuItemNamed("mniReportCachePages")->SetEnabled(isReport);
  window_.MenuItemNamed("mniReportPassSetting")->SetEnabled(isReport);
  if (window_.Report()) {
    window_.MenuItemNamed("mniReportCachePages")->SetChecked(window_.Report()->CachePages());
    window_.MenuItemNamed("mniPassSettingOnePass")->SetChecked(window_.Report()->PassSetting() == psOnePass);
    window_.MenuItemNamed("mniPassSettingTwoPass")->SetChecked(window_.Report()->PassSetting() == psTwoPass);
  }
  // Both marks come from one test, so exactly one of the two is checked.
  const bool portrait = window_.CurrentReport()->PrinterSetup()->Orientation() == poPortrait;
  window_.MenuItemNamed("mniReportPortrait")->SetChecked(portrait);
  window_.MenuItemNamed("mniReportLandscape")->SetChecked(!portrait);
  TMenuItem* units = window_.MenuItemNamed("mniReportUnits");
  // The units items carry their enum value as the tag, so no list of names is needed here. With
  // the report in utInches, just mniReportUnitsInches matches and the other four are cleared.
  for (int i = 0; i < units->Count(); ++i)
    units->Items(i)->SetChecked(units->Items(i)->Tag() == static_cast<Integer>(window_.CurrentReport()->Units()));
}

// Flips the item's mark first and then brings the report into line with it: checked adds a band of
// the kind, unchecked deletes the one found. It relies on mniReportClick having set the mark from
// the report when the menu opened.
void TppDesignerMenuCommands::ToggleBand(const char* aItem, Integer aKind, const char* aClass) {
  if (!window_.CurrentReport()) return;
  TMenuItem* item = window_.MenuItemNamed(aItem);
  item->SetChecked(!item->Checked());
  if (item->Checked()) {
    // A band that already exists is kept, so a stale mark can't lead to a second band of the same
    // kind.
    if (!window_.CurrentReport()->FindBand(aKind)) {
      // The class is looked up by its name at run time, so the band class must be registered under
      // exactly this name.
      auto* band = dynamic_cast<TppBand*>(ppCreateReportComponent(window_.CurrentReport(), GetClass(aClass)));
      // Sets the report only if creating the band has not already attached it to this one.
      if (band && band->Report() != window_.CurrentReport()) band->SetReport(window_.CurrentReport());
    }
  } else if (TppBand* band = window_.CurrentReport()->FindBand(aKind)) {
    // Nothing can bring a deleted band back, so a band with components in it goes only on a Yes
    // the user chose: Enter answers No.
    if (band->GetObjectCount() > 0) {
      // The question names the band and how many components would go with it. A band with a count
      // of 0 skips the question and is deleted straight away.
      const String question = ppLoadStrFormat(1195, {band->GetDescription(), band->GetObjectCount()});
      if (MessageDlgEx(question, String(), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbNo) != mrYes) {
        // The mark was already cleared at the top; since the band stays, it has to be checked
        // again.
        item->SetChecked(true);
        return;
      }
    }
    delete band;
  }
}

void TppDesignerMenuCommands::mniReportTitleClick(TObject*) {
  ToggleBand("mniReportTitle", ppBandKindNo::Title, "TppTitleBand");
}
void TppDesignerMenuCommands::mniReportSummaryClick(TObject*) {
  ToggleBand("mniReportSummary", ppBandKindNo::Summary, "TppSummaryBand");
}
void TppDesignerMenuCommands::mniReportHeaderClick(TObject*) {
  ToggleBand("mniReportHeader", ppBandKindNo::Header, "TppHeaderBand");
}
void TppDesignerMenuCommands::mniReportFooterClick(TObject*) {
  ToggleBand("mniReportFooter", ppBandKindNo::Footer, "TppFooterBand");
  // The report is asked afresh after the toggle instead of trusting the item or the click: the
  // user may have answered No, leaving the footer in place. The workspace's flag then follows what
  // the report really holds.
  TppCustomReport* report = window_.CurrentReport();
  if (window_.Workspace() && report) window_.Workspace()->Footer = report->FindBand(ppBandKindNo::Footer) != nullptr;
}
void TppDesignerMenuCommands::mniReportPageStyleClick(TObject*) {
  ToggleBand("mniReportPageStyle", ppBandKindNo::PageStyle, "TppPageStyle");
}

// The printer setup and the units tell the window nothing of their changes: each command that
// changes them marks the layout itself, so closing asks to save it.
void TppDesignerMenuCommands::mniReportPortraitClick(TObject*) {
  // Choosing the orientation already in use returns before NotifyModified, so it does not cause a
  // needless save question.
  if (!window_.CurrentReport() || window_.CurrentReport()->PrinterSetup()->Orientation() == poPortrait) return;
  window_.CurrentReport()->PrinterSetup()->SetOrientation(poPortrait);
  window_.NotifyModified();
}

void TppDesignerMenuCommands::mniReportLandscapeClick(TObject*) {
  if (!window_.CurrentReport() || window_.CurrentReport()->PrinterSetup()->Orientation() == poLandscape) return;
  window_.CurrentReport()->PrinterSetup()->SetOrientation(poLandscape);
  window_.NotifyModified();
}

// Serves both pass items and tells them apart by tag; a tag other than psTwoPass means one pass.
// It changes the main report whichever tab is shown, in line with mniReportClick, which enables
// the items on the main report's tab alone.
void TppDesignerMenuCommands::mniPassSettingClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!window_.Report() || !item) return;
  window_.Report()->SetPassSetting(item->Tag() == psTwoPass ? psTwoPass : psOnePass);
}

void TppDesignerMenuCommands::mniReportCachePagesClick(TObject*) {
  // Flips the report's own value, not the item's mark, so an outdated mark has no effect on the
  // result.
  if (window_.Report()) window_.Report()->SetCachePages(!window_.Report()->CachePages());
}

void TppDesignerMenuCommands::mniReportUnitsClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!window_.CurrentReport() || !item) return;
  // Turns the integer tag back into an enum value by trying the known units. A tag equals one of
  // them at most, so the units are set no more than once: from utMillimeters, a click on Inches
  // passes on utInches and nothing else. Picking the current unit changes nothing and leaves the
  // layout unmodified. A new unit needs a row in the table and an entry here.
  for (TppUnitType unit : {utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths})
    if (item->Tag() == static_cast<Integer>(unit) && window_.CurrentReport()->Units() != unit) {
      window_.CurrentReport()->SetUnits(unit);
      window_.NotifyModified();
    }
}

void TppDesignerMenuCommands::mniReportGroupsClick(TObject*) {
  // A false result from the dialog ends the command, leaving the layout unmarked and the workspace
  // without a repaint.
  if (!window_.CurrentReport() || !ppShowGroupDialog(window_.CurrentReport())) return;
  if (window_.Workspace()) window_.Workspace()->Invalidate();
  window_.CurrentReport()->SetModified(true);
}

void TppDesignerMenuCommands::FilePrintToFileSetupClick(TObject*) {
  // The main report is required; the report of the shown tab goes along as the second argument,
  // and the two are the same object when the main tab is selected.
  if (window_.Report()) ppShowPrintToFileSetupDialog(window_.Report(), window_.CurrentReport());
}

// ---- Help ----

void TppDesignerMenuCommands::mniHelpTopicsClick(TObject*) { window_.ShowHelp(String()); }
