// Saving and loading every tool window's place on a form, through callbacks so that another
// store can stand behind them.
#include <algorithm>
#include <vector>

#include "report/designer/docks/ToolWindow97.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Loading compares this for equality, so changing it makes every section saved before be ignored.
constexpr Integer kPositionRevision = 2;

// Window coordinates the window system can hold: a damaged settings file cannot put a tool
// window where sums of places overflow; placing it on the screen does the rest.
constexpr Integer kFarthestPlace = 32767;

// The default is clamped too. For DockPos, with lowest -1, a stored 100000 becomes 32767 and -5
// becomes -1.
Integer ReadPlace(const TppPositionReadIntProc& ReadInt, const String& aSection, const char* aKey, Integer aDefault,
                  Integer aLowest, void* Extra) {
  return std::clamp<Integer>(ReadInt(aSection, aKey, aDefault, Extra), aLowest, kFarthestPlace);
}

}  // namespace

// The component name serves as the section, so unnamed windows are skipped. An exception for a
// nameless dock stops the loop, with the sections of earlier windows already written.
void ppSavePositionsWith(TComponent* Form, const TppPositionWriteIntProc& WriteInt,
                         const TppPositionWriteStringProc& WriteString, void* Extra) {
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* window = dynamic_cast<TppCustomToolWindow97*>(Form->Components(i));
    if (!window || window->Name().empty()) continue;
    const String section = window->Name();
    WriteInt(section, "Rev", kPositionRevision, Extra);
    WriteInt(section, "Visible", window->Visible() ? 1 : 0, Extra);
    // A plus sign stands for floating. A dock that forbids dragging is written without its name,
    // and loading then leaves the window's place alone.
    String dockedTo = "+";
    if (TppDock97* dock = window->DockedTo()) {
      dockedTo = dock->AllowDrag() ? dock->Name() : String();
      if (dock->AllowDrag() && dockedTo.empty())
        throw EDesignError("Cannot save tool window's position because DockedTo's Name property not set");
    }
    WriteString(section, "DockedTo", dockedTo, Extra);
    WriteInt(section, "DockRow", window->DockRow(), Extra);
    WriteInt(section, "DockPos", window->DockPos(), Extra);
    WriteInt(section, "FloatLeft", window->FloatLeft(), Extra);
    WriteInt(section, "FloatTop", window->FloatTop(), Extra);
    window->WritePositionData(WriteInt, WriteString, Extra);
  }
}

// The row, position and descendant's data are set before SetDockedTo, so the window enters the
// dock with its loaded values. PositionDataRead comes last, when the window is in its final place.
void ppApplyPositionValues(TppCustomToolWindow97* Window, TppDock97* Dock, const TppPositionReadIntProc& ReadInt,
                           const TppPositionReadStringProc& ReadString, void* Extra) {
  const String section = Window->Name();
  // A missing key keeps the current row, raised to 0 if it is negative.
  Window->SetDockRow(ReadPlace(ReadInt, section, "DockRow", Window->DockRow(), 0, Extra));
  // -1: at the end of its row.
  Window->SetDockPos(ReadPlace(ReadInt, section, "DockPos", Window->DockPos(), -1, Extra));
  // Negative coordinates are valid, as a monitor can lie left of or above the primary one. Missing
  // keys give 0, not the current floating position.
  Window->SetFloatPosition(ReadPlace(ReadInt, section, "FloatLeft", 0, -kFarthestPlace, Extra),
                           ReadPlace(ReadInt, section, "FloatTop", 0, -kFarthestPlace, Extra));
  Window->ReadPositionData(ReadInt, ReadString, Extra);
  Window->SetDockedTo(Dock);
  Window->PositionDataRead();
}

void ppLoadPositionsWith(TComponent* Form, const TppPositionReadIntProc& ReadInt,
                         const TppPositionReadStringProc& ReadString, void* Extra) {
  std::vector<TppDock97*> docks;
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* dock = dynamic_cast<TppDock97*>(Form->Components(i))) docks.push_back(dock);
  // No dock arranges its windows while only some of them have their loaded rows and positions.
  // Each disable is matched by one enable, on the normal way out or in the handler.
  for (TppDock97* dock : docks) dock->DisableArrangement();
  try {
    for (int i = 0; i < Form->ComponentCount(); ++i) {
      auto* window = dynamic_cast<TppCustomToolWindow97*>(Form->Components(i));
      if (!window || window->Name().empty()) continue;
      const String section = window->Name();
      // A section that was never saved reads as 0 and is skipped here, before anything of the
      // window changes.
      if (ReadInt(section, "Rev", 0, Extra) != kPositionRevision) continue;
      // Visibility is applied before the place is looked at, so it takes effect even when the dock
      // below is not found.
      window->SetVisible(ReadInt(section, "Visible", window->Visible() ? 1 : 0, Extra) != 0);
      const String dockedTo = ReadString(section, "DockedTo", String(), Extra);
      if (dockedTo.empty()) continue;
      if (dockedTo == "+") {
        ppApplyPositionValues(window, nullptr, ReadInt, ReadString, Extra);
        // The saved place may be outside today's screen; true limits the move to a window that is
        // off it.
        window->MoveOnScreen(true);
        continue;
      }
      // If the dock is gone or forbids dragging, the remaining keys are not read and the window
      // stays where it is.
      TppDock97* dock = ppFindDockByName(Form, dockedTo);
      if (dock && dock->AllowDrag()) ppApplyPositionValues(window, dock, ReadInt, ReadString, Extra);
    }
  } catch (...) {
    // A callback may throw halfway. The docks are released as on the normal path, and windows
    // already handled keep their new places.
    for (TppDock97* dock : docks) {
      dock->EnableArrangement();
      dock->Rearrange();
    }
    throw;
  }
  // Enabling comes first for each dock, so that its Rearrange is not held back by the count.
  for (TppDock97* dock : docks) {
    dock->EnableArrangement();
    dock->Rearrange();
  }
}

void ppSaveToolWindowPositions(TComponent* Form, TppIniStorage* Storage) {
  // The callbacks carry the storage themselves, so the extra argument is null and they ignore it.
  ppSavePositionsWith(
      Form,
      [Storage](const String& section, const String& key, Integer value, void*) {
        Storage->WriteInteger(section, key, value);
      },
      [Storage](const String& section, const String& key, const String& value, void*) {
        Storage->WriteString(section, key, value);
      },
      nullptr);
}

void ppLoadToolWindowPositions(TComponent* Form, TppIniStorage* Storage) {
  ppLoadPositionsWith(
      Form,
      [Storage](const String& section, const String& key, Integer fallback, void*) {
        return Storage->ReadInteger(section, key, fallback);
      },
      [Storage](const String& section, const String& key, const String& fallback, void*) {
        return Storage->ReadString(section, key, fallback);
      },
      nullptr);
}
