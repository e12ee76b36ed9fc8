// The messages the report objects send the designer window they are attached to: one table
// from message number to the window's operation. A message acts only with the report's marker
// in wParam (a report of another designer must change nothing here), except the few rows that
// say otherwise; all but the data-pipeline refresh go on to the default handler.
#include <algorithm>
#include <array>

#include "platform/gui/Edit.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"

// Find picks the row for an incoming message, and WndProc passes that row's handler the window and
// the raw LParam. The handlers hold no state of their own: they work on the window's current
// report, its state flags, the selection kept by Design() and the outline tree. LParam has no
// type, so most handlers cast it to an object and test its class first. Load, new and update
// messages come in pairs: the begin handler unbinds the current report, and the end handler binds
// one again through MakeCurrent.
struct TppDesignerMessageTable {
  using TWindow = TppDesignerWindow;

  static bool Destroying(const TWindow& w) { return w.HasState(TppDesignerState::Destroying); }
  static bool LayoutUpdating(const TWindow& w) { return w.HasState(TppDesignerState::LayoutUpdate); }
  // Looked up by name on each call, so no pointer to the tree outlives it. The result is null when
  // the component is absent or of another class, and callers must test it.
  static TppReportTreeWindow* Tree(TWindow& w) {
    return dynamic_cast<TppReportTreeWindow*>(w.FindComponent("ReportOutline"));
  }
  // LParam must be zero or the address of a live object, because dynamic_cast reads the object's
  // type. Zero and objects of other classes both give null.
  static TppCustomReport* ReportOf(LPARAM aLParam) {
    return dynamic_cast<TppCustomReport*>(reinterpret_cast<TObject*>(aLParam));
  }
  static TObject* ObjectOf(LPARAM aLParam) { return reinterpret_cast<TObject*>(aLParam); }
  static void ClearUndelete(TWindow& w) { w.RemoveState(TppDesignerState::UndeleteAvailable); }
  // Makes the report current and shows its tab.
  static void MakeCurrent(TWindow& w, LPARAM aLParam) {
    TppCustomReport* report = ReportOf(aLParam);
    // Bound already (by an update nested in this one): its page may have changed since.
    if (report && report == w.currentReport_) w.Design().UpdateWorkspaceWidth();
    // The report is null when LParam is zero or no report, and both calls below then receive null.
    w.SetCurrentReport(report);
    w.SelectReportTab(report);
  }

  // With a zero LParam the caption and status are still refreshed, but the tree and the modified
  // mark stay as they are.
  static void NameChanged(TWindow& w, LPARAM aLParam) {
    ClearUndelete(w);
    w.UpdateCaption();
    w.Design().UpdateStatus();
    TObject* object = ObjectOf(aLParam);
    if (TppReportTreeWindow* tree = Tree(w); tree && object && w.pgcDesigner->ActivePage() == w.tshDesign)
      tree->ObjectRenamed(object);
    // A template's new file or database name is no change of the layout: marking it modified
    // would ask to save a layout just saved or loaded.
    if (object) w.NotifyModified();
  }
  static void BandHeightChanged(TWindow& w, LPARAM) {
    if (!w.currentReport_) return;
    ClearUndelete(w);
    w.Design().LayoutBands();
    w.NotifyModified();
  }
  // TppReport is tested first, so a main report other than the window's own is ignored and does
  // not reach the tab removal below.
  static void ReportDestroyed(TWindow& w, LPARAM aLParam) {
    TObject* object = ObjectOf(aLParam);
    if (auto* report = dynamic_cast<TppReport*>(object)) {
      if (report == w.report_) {
        // Raised before the detach, so a listener still finds the report in the window.
        w.OnReportDestroyed.CallIfAssigned(&w);
        w.SetReport(nullptr);
      }
    } else if (auto* child = dynamic_cast<TppCustomReport*>(object)) {
      w.RemoveReportTab(child);
    }
  }
  static void LayoutChanged(TWindow& w, LPARAM) {
    if (Destroying(w) || !w.currentReport_) return;
    w.Design().UpdateWorkspaceWidth();
    w.NotifyModified();
  }
  // The message has to come while the TppComponent part of the object still exists: once its
  // destructor has finished, the cast can no longer find that class.
  static void ComponentDestroying(TWindow& w, LPARAM aLParam) {
    if (Destroying(w)) return;
    auto* component = dynamic_cast<TppComponent*>(ObjectOf(aLParam));
    if (!component) return;
    // Taken out of the selection before the event, so listeners do not meet a dying component that
    // is still selected.
    if (w.Design().IsSelected(component)) w.Design().RemoveFromSelection(component);
    w.OnDestroyComponent.CallIfAssigned(&w, component);
  }
  // LParam is the unit value itself here, not an address.
  static void UnitsChanged(TWindow& w, LPARAM aLParam) {
    if (w.horizontalRuler_) w.horizontalRuler_->SetUnits(static_cast<TppUnitType>(aLParam));
    w.Design().UpdateStatus();
  }
  static void GroupsDialog(TWindow& w, LPARAM) { w.Menus().mniReportGroupsClick(&w); }
  static void PropertyChanged(TWindow& w, LPARAM) {
    if (!w.currentReport_ || !w.Visible() || w.HasState(TppDesignerState::Previewing)) return;
    const TComponentStateSet state = w.currentReport_->ComponentState();
    // Properties set while the report is being read from a stream are not edits, and going on
    // would mark a layout as modified merely for being loaded.
    if (state.Contains(csReading) || state.Contains(csLoading)) return;
    w.NotifyModified();
    // The comma keeps both calls in the loop body: each selected object first takes its new
    // bounds, then shows its handles there.
    for (TppSelectionObject* object : w.Design().selectionObjects_) object->UpdateBounds(), object->ShowHandles(true);
    w.Design().UpdateSelectionRect();
    w.ToolWindows().RefreshToolbars();
    w.Design().UpdateStatus();
  }
  static void DataPipelineRefresh(TWindow& w, LPARAM) {
    if (w.currentReport_ && w.currentReport_->ComponentState().Contains(csDesigning) && w.Visible())
      w.ToolWindows().RefreshToolbars();
  }
  // A report that is already attached is not bound again. A zero LParam differs from an attached
  // report, so it detaches that report through SetReport(nullptr).
  static void ReportHandedOver(TWindow& w, LPARAM aLParam) {
    if (!Destroying(w) && ObjectOf(aLParam) != w.report_) w.SetReport(ReportOf(aLParam));
  }
  static void LanguageChanged(TWindow& w, LPARAM) {
    if (!Destroying(w)) w.LanguageChanged();
  }
  // LParam is the address of a string list, handed to the event together with the popup component.
  // Its class is not checked, so the sender must pass a TStrings.
  static void DisplayFormats(TWindow& w, LPARAM aLParam) {
    if (w.currentReport_ && w.Design().popupComponent_)
      w.OnGetDisplayFormats.CallIfAssigned(w.Design().popupComponent_, reinterpret_cast<TStrings*>(aLParam));
  }
  static void CreateDesignControl(TWindow& w, LPARAM aLParam) {
    if (!Destroying(w)) w.Design().CreateComponentControl(dynamic_cast<TppPrintable*>(ObjectOf(aLParam)));
  }
  static void CreateBandPanel(TWindow& w, LPARAM aLParam) {
    if (!Destroying(w)) w.Design().CreateBandPanel(dynamic_cast<TppBand*>(ObjectOf(aLParam)));
  }
  // Posted: the band may have been freed before the message came, so the address is only
  // compared with the current report's bands, never followed on its own.
  static void BandAdded(TWindow& w, LPARAM aLParam) {
    if (Destroying(w) || !w.currentReport_) return;
    TppBand* band = nullptr;
    // The loop ends at the first match: with three bands and a match at index 1, band 2 is not
    // compared. If the band is gone or belongs to another report, the result stays null and the
    // message is dropped.
    for (int i = 0; !band && i < w.currentReport_->BandCount(); ++i)
      if (reinterpret_cast<LPARAM>(w.currentReport_->GetBand(i)) == aLParam) band = w.currentReport_->GetBand(i);
    if (!band) return;
    w.Design().mouseBand_ = nullptr;
    // The controls are created before LayoutBands, so the new band has them when the bands are
    // laid out.
    band->CreateDesignControls();
    w.Design().LayoutBands();
    for (TppSelectionObject* object : w.Design().selectionObjects_) object->ShowHandles(true);
    w.NotifyModified();
    if (TppReportTreeWindow* tree = Tree(w)) tree->AddObjectNode(band);
  }
  // Unlike BandAdded, this follows the address at once through the cast, so the band must still
  // exist when the message is handled.
  static void BandRemoved(TWindow& w, LPARAM aLParam) {
    auto* band = dynamic_cast<TppBand*>(ObjectOf(aLParam));
    if (!band || !w.currentReport_ || Destroying(w) || w.HasState(TppDesignerState::Previewing)) return;
    w.Design().mouseBand_ = nullptr;
    if (w.Design().selectedBand_ == band) w.Design().selectedBand_ = nullptr;
    w.Design().ClearSelection(true);
    ClearUndelete(w);
    // The ruler goes before the bands are laid out again, so the layout does not meet a ruler
    // whose band has left.
    w.Design().FreeBandRuler(band);
    w.Design().LayoutBands();
    w.NotifyModified();
    if (TppReportTreeWindow* tree = Tree(w)) tree->RemoveObjectNode(band);
  }
  // Acts on bands of the current report alone. It drops the window's pointers to the band before
  // it is freed, and does so even while the window is being destroyed, when ClearSelection gets
  // false instead of true.
  static void BandDestroying(TWindow& w, LPARAM aLParam) {
    auto* band = dynamic_cast<TppBand*>(ObjectOf(aLParam));
    if (!band || !w.currentReport_ || band->Report() != w.currentReport_) return;
    if (TppRuler* ruler = w.Design().BandRuler(band)) ruler->HideGuides();
    w.Design().mouseBand_ = nullptr;
    if (w.Design().selectedBand_ == band) w.Design().selectedBand_ = nullptr;
    w.Design().ClearSelection(!Destroying(w));
  }
  // LParam serves as a switch: nonzero sets the state, zero clears it.
  static void Generating(TWindow& w, LPARAM aLParam) {
    if (aLParam)
      w.AddState(TppDesignerState::Generating);
    else
      w.RemoveState(TppDesignerState::Generating);
  }
  // A main report is attached. Any other object, or zero, means that the tabs of the report
  // already attached are built anew.
  static void DesignerAttached(TWindow& w, LPARAM aLParam) {
    if (auto* report = dynamic_cast<TppReport*>(ObjectOf(aLParam)))
      w.SetReport(report);
    else if (w.report_)
      w.RebuildReportTabs();
  }
  // Detaches much as ReportDestroyed does, but raises no event and does not compare the report
  // with report_.
  static void DesignerChanging(TWindow& w, LPARAM aLParam) {
    TObject* object = ObjectOf(aLParam);
    if (dynamic_cast<TppReport*>(object))
      w.SetReport(nullptr);
    else if (auto* child = dynamic_cast<TppCustomReport*>(object))
      w.RemoveReportTab(child);
  }
  static void ParentSizeSwitched(TWindow& w, LPARAM) { w.Design().UpdateSelectionRect(); }
  static void ReportNameOrPipelineChanged(TWindow& w, LPARAM aLParam) {
    TObject* object = ObjectOf(aLParam);
    if (TppReportTreeWindow* tree = Tree(w); tree && object) tree->ObjectRenamed(object);
    if (auto* subReport = dynamic_cast<TppSubReport*>(object)) {
      // The tab belongs to the child report inside the subreport, so the caption is updated
      // through that child, if there is one.
      if (subReport->Report()) w.UpdateReportTabCaption(subReport->Report());
    } else if (auto* report = dynamic_cast<TppCustomReport*>(object)) {
      w.UpdateReportTabCaption(report);
    }
  }
  // Inside a layout update this does nothing: UpdateBegins has already unbound the report and
  // UpdateEnds will bind it. The modules are not notified in that case either.
  static void LoadBegins(TWindow& w, LPARAM) {
    if (LayoutUpdating(w)) return;
    w.SetCurrentReport(nullptr);
    w.NotifyModules(TppDesignPageMoment::BeforeTemplateLoad);
  }
  static void LoadEnds(TWindow& w, LPARAM aLParam) {
    if (LayoutUpdating(w)) return;
    // The subreports are attached and their tabs made once the whole layout is read.
    if (w.report_) w.AttachReports();
    w.RebuildReportTabs();
    // Comes after the tabs are rebuilt, because MakeCurrent selects the report's tab and that tab
    // must exist by then.
    MakeCurrent(w, aLParam);
    w.NotifyModules(TppDesignPageMoment::AfterTemplateLoad);
  }
  // While bindingReport_ is above zero, both the begin and the end of an update are ignored, so
  // the report being bound is not unbound halfway.
  static void UpdateBegins(TWindow& w, LPARAM) {
    if (w.bindingReport_ > 0) return;
    w.SetCurrentReport(nullptr);
    w.AddState(TppDesignerState::LayoutUpdate);
  }
  static void UpdateEnds(TWindow& w, LPARAM aLParam) {
    if (Destroying(w) || w.bindingReport_ > 0) return;
    // Cleared before MakeCurrent, so the binding no longer runs under the update state. Load and
    // new messages are heeded again from here on.
    w.RemoveState(TppDesignerState::LayoutUpdate);
    MakeCurrent(w, aLParam);
  }
  static void ComponentAdded(TWindow& w, LPARAM aLParam) {
    if (TppReportTreeWindow* tree = Tree(w); tree && !Destroying(w)) tree->AddObjectNode(ObjectOf(aLParam));
  }
  static void ComponentRemoved(TWindow& w, LPARAM aLParam) {
    if (TppReportTreeWindow* tree = Tree(w); tree && !Destroying(w)) tree->RemoveObjectNode(ObjectOf(aLParam));
  }
  // A changed order is passed to the tree through the same call as a changed name.
  static void ComponentOrderChanged(TWindow& w, LPARAM aLParam) {
    if (TppReportTreeWindow* tree = Tree(w); tree && !Destroying(w)) tree->ObjectRenamed(ObjectOf(aLParam));
  }
  static void NewBegins(TWindow& w, LPARAM) {
    if (!LayoutUpdating(w)) w.SetCurrentReport(nullptr);
  }
  static void NewEnds(TWindow& w, LPARAM aLParam) {
    if (!LayoutUpdating(w)) MakeCurrent(w, aLParam);
  }
  static void SaveBegins(TWindow& w, LPARAM) { w.NotifyModules(TppDesignPageMoment::BeforeTemplateSave); }

  // Rows written with two values leave WithoutMarker false and so need the marker in wParam.
  struct TRow {
    Cardinal Message;
    void (*Handler)(TWindow&, LPARAM);
    // Acts whatever wParam holds.
    bool WithoutMarker = false;
  };
  // The size must equal the number of rows. One row too many does not compile; a size too large
  // leaves a row with message 0 and a null handler, which Find would return for message 0.
  static const std::array<TRow, 32>& Rows() {
    static const std::array<TRow, 32> rows{{
        {ppDesignerMsg::NameChanged, NameChanged},
        {ppDesignerMsg::BandHeightChanged, BandHeightChanged},
        {ppDesignerMsg::Destroyed, ReportDestroyed},
        {ppDesignerMsg::LayoutChanged, LayoutChanged},
        {ppDesignerMsg::ComponentDestroying, ComponentDestroying},
        {ppDesignerMsg::UnitsChanged, UnitsChanged},
        {ppDesignerMsg::GroupsDialog, GroupsDialog},
        {ppDesignerMsg::PropertyChanged, PropertyChanged},
        {ppDesignerMsg::PipelineRefresh, DataPipelineRefresh, true},
        {ppDesignerMsg::ReportHandedOver, ReportHandedOver},
        {ppDesignerMsg::LanguageChanged, LanguageChanged},
        {ppDesignerMsg::DisplayFormats, DisplayFormats},
        {ppDesignerMsg::CreateDesignControl, CreateDesignControl},
        {ppDesignerMsg::BandDesignControlsCreated, CreateBandPanel},
        {ppDesignerMsg::BandAdded, BandAdded},
        {ppDesignerMsg::BandRemoved, BandRemoved},
        {ppDesignerMsg::BandDestroying, BandDestroying},
        {ppDesignerMsg::Printing, Generating},
        {ppDesignerMsg::DesignerAttached, DesignerAttached},
        {ppDesignerMsg::DesignerChanging, DesignerChanging},
        {ppDesignerMsg::ParentSizeSwitched, ParentSizeSwitched},
        {ppDesignerMsg::DataPipelineChanged, ReportNameOrPipelineChanged},
        {ppTemplateMsg::LoadBegins, LoadBegins, true},
        {ppTemplateMsg::LoadEnds, LoadEnds, true},
        {ppDesignerMsg::UpdateBegins, UpdateBegins},
        {ppDesignerMsg::UpdateEnds, UpdateEnds},
        {ppDesignerMsg::ComponentAdded, ComponentAdded},
        {ppDesignerMsg::ComponentRemoved, ComponentRemoved},
        {ppDesignerMsg::ComponentOrderChanged, ComponentOrderChanged},
        {ppTemplateMsg::NewBegins, NewBegins},
        {ppTemplateMsg::NewEnds, NewEnds},
        {ppTemplateMsg::SaveBegins, SaveBegins, true},
    }};
    return rows;
  }
  // Runs for each message the window receives, and one without a row costs 32 comparisons. The
  // first match wins, and the pointer stays valid because the table is static.
  static const TRow* Find(Cardinal aMessage) {
    const auto& rows = Rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const TRow& row) { return row.Message == aMessage; });
    return it == rows.end() ? nullptr : &*it;
  }
};

void TppDesignerWindow::WndProc(TMessage& Message) {
  if (const TppDesignerMessageTable::TRow* row = TppDesignerMessageTable::Find(Message.Msg)) {
    // A message without the required marker skips its handler but still reaches the default
    // handler below. Handlers get LParam by value and so cannot set the message's result.
    if (row->WithoutMarker || Message.WParam == ppDesignerMessageParam) row->Handler(*this, Message.LParam);
    if (row->Message == ppDesignerMsg::PipelineRefresh) return;
  }
  TppComponentDesigner::WndProc(Message);
}
