// The designer window's close rule and its preferences (position, size, data display, grid).
#include <algorithm>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/foundation/IniStorage.h"

namespace {

constexpr const char* kPreferences = "Designer Preferences";
constexpr const char* kPosition = "Designer Position";
constexpr const char* kGrid = "Grid Options";
constexpr const char* kFormat = "Format";

// A damaged or hand-edited settings file must not hide the window: a size below this, or larger
// than the work area, is taken back to what fits, and the window is moved into the work area.
// The window manager's frame counts: the title bar above and the status bar at the bottom stay
// on the screen.
constexpr Integer kSmallestWidth = 320;
constexpr Integer kSmallestHeight = 240;

TRect FitOnWorkArea(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  const TRect area = TCustomForm::WorkAreaInsideFrame();
  const Integer width = std::clamp<Integer>(aWidth, std::min(kSmallestWidth, area.Width()), area.Width());
  const Integer height = std::clamp<Integer>(aHeight, std::min(kSmallestHeight, area.Height()), area.Height());
  const Integer left = std::clamp<Integer>(aLeft, area.Left, area.Right - width);
  const Integer top = std::clamp<Integer>(aTop, area.Top, area.Bottom - height);
  return Rect(left, top, left + width, top + height);
}

}  // namespace

bool TppDesignerWindow::CloseQuery() {
  if (!CanClose()) return false;
  return TppComponentDesigner::CloseQuery();
}

bool TppDesignerWindow::CanClose() {
  if (!report_) return true;
  if (report_->Printing()) return false;
  if (snapshot_) {
    NotifyModules(TppDesignPageMoment::PreviewEnded);
    RestoreSnapshot();
  }
  if (!NotifyModules(TppDesignPageMoment::CloseQuery)) return false;
  // Subreports first, the Report last; a Cancel stops the close.
  std::vector<TppCustomReport*> declined;
  const auto prompt = [&](TppCustomReport* aReport) {
    bool no = false;
    if (!files_.SavePrompt(aReport, &no)) return false;
    if (no) declined.push_back(aReport);
    return true;
  };
  for (Integer i = tbsReport->Tabs()->Count() - 1; i >= 0; --i)
    if (TppCustomReport* report = TabReport(i); report && !prompt(report)) return false;
  if (tbsReport->Tabs()->Count() == 0 && !prompt(report_)) return false;
  // No was the user's answer about these changes: the layout, kept by its program, is not asked
  // about again at the next close unless it changes again.
  for (TppCustomReport* report : declined) report->SetModified(false);
  CloseDesigner();
  return true;
}

void TppDesignerWindow::CloseDesigner() {
  design_.FinishMouseOperation();
  SavePreferences();
  NotifyModules(TppDesignPageMoment::DesignerClosing);
  if (report_) report_->CloseEngineDataPipelines();
  if (hosted_ && freeOnClose_) Release();
}

void TppDesignerWindow::LoadPreferences() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  const Integer screenWidth = Screen->Width();
  const Integer screenHeight = Screen->Height();
  Integer width = 790;
  Integer height = 600;
  if (screenWidth != 1024) {
    width = 790 * screenWidth / 1024;
    height = 600 * screenHeight / 768;
  }
  Integer left = (screenWidth - width) / 2;
  Integer top = (screenHeight - height) / 2;
  if (hosted_) freeOnClose_ = storage->ReadBool(kPreferences, "FreeOnClose", true);
  SetShowData(storage->ReadBool(kPreferences, "ShowData", true));
  const Integer state = storage->ReadInteger(kPosition, "WindowState", 0);
  if (state == 0) {
    left = storage->ReadInteger(kPosition, "Left", left);
    top = storage->ReadInteger(kPosition, "Top", top);
    width = storage->ReadInteger(kPosition, "Width", width);
    height = storage->ReadInteger(kPosition, "Height", height);
  }
  const TRect place = FitOnWorkArea(left, top, width, height);
  refitWhenFramed_ = TCustomForm::WorkAreaInsideFrame() == Screen->WorkAreaRect();
  // Placed here: a centring rule set before would move the window on showing.
  SetPosition(poDesigned);
  SetLeft(place.Left);
  SetTop(place.Top);
  SetWidth(place.Width());
  SetHeight(place.Height());
  // A window stored minimised opens normal.
  if (state != 1) SetWindowState(state == 2 ? wsMaximized : wsNormal);
  SnapToGrid = storage->ReadBool(kGrid, "SnapToGrid", false);
  DisplayGrid = storage->ReadBool(kGrid, "DisplayGrid", false);
  XGridSpace = storage->ReadInteger(kGrid, "XGridSpace", 8);
  YGridSpace = storage->ReadInteger(kGrid, "YGridSpace", 8);
  if (XGridSpace == 0) XGridSpace = 8;
  if (YGridSpace == 0) YGridSpace = 8;
  ApplyGridToWorkspace();
  DefaultFont()->SetName(storage->ReadString(kFormat, "DefaultFontName", "Arial"));
  // A damaged file gives no size a font cannot have.
  DefaultFont()->SetSize(TppCustomFormatToolbar::FontSizeOr(storage->ReadInteger(kFormat, "DefaultFontSize", 10), 10));
  storage.reset();
  NotifyModules(TppDesignPageMoment::LoadPreferences);
}

// The frame becomes known when the window manager frames the shown window and the platform
// moves the window inside the work area: its size is then fitted once more.
void TppDesignerWindow::RefitOnceFramed() {
  if (!refitWhenFramed_ || !Visible() || WindowState() != wsNormal) return;
  if (TCustomForm::WorkAreaInsideFrame() == Screen->WorkAreaRect()) return;
  refitWhenFramed_ = false;
  const TRect place = FitOnWorkArea(Left(), Top(), Width(), Height());
  if (place.Width() != Width() || place.Height() != Height() || place.Left != Left() || place.Top != Top())
    SetBounds(place.Left, place.Top, place.Width(), place.Height());
}

void TppDesignerWindow::SavePreferences() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (hosted_) storage->WriteBool(kPreferences, "FreeOnClose", freeOnClose_);
  storage->WriteBool(kPreferences, "ShowData", showData_);
  storage->WriteInteger(kPosition, "WindowState", static_cast<Integer>(WindowState()));
  storage->WriteInteger(kPosition, "Left", Left());
  storage->WriteInteger(kPosition, "Top", Top());
  storage->WriteInteger(kPosition, "Width", Width());
  storage->WriteInteger(kPosition, "Height", Height());
  storage->EraseSection(kGrid);
  storage->WriteBool(kGrid, "SnapToGrid", SnapToGrid);
  storage->WriteBool(kGrid, "DisplayGrid", DisplayGrid);
  storage->WriteInteger(kGrid, "XGridSpace", XGridSpace);
  storage->WriteInteger(kGrid, "YGridSpace", YGridSpace);
  storage.reset();
  NotifyModules(TppDesignPageMoment::SavePreferences);
  if (toolbars_) toolbars_->SaveSettings();
}
