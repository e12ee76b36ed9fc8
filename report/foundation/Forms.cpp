/*
 * Carries the shared working of the report writer's dialogs: hooks around the platform's form
 * events, the delayed start of a cancel dialog, and the map from abstract dialog class to form
 * class. Registering and unregistering change that map together with the platform's class
 * registry, and ppCreateReplaceableForm looks a class up there and finishes the instance it makes.
 * TppForm and the template dialog do not own the report or pipeline they hold; free notifications
 * clear those pointers.
 */
#include "report/foundation/Forms.h"

#include <map>
#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/WindowUtils.h"

namespace {

// What every report-writer window starts from: a centred dialog without border icons.
constexpr const char* kFormLayout = R"(object TppForm
  BorderIcons = []
  BorderStyle = bsDialog
  Position = poScreenCenter
end
)";

struct ReplaceableForms {
  // A std::mutex cannot be locked twice by one thread, so code holding it must not call another
  // registry function.
  std::mutex lock;
  std::map<String, TClass> byAbstractName;  // upper-cased abstract class names
};

ReplaceableForms& Forms() {
  static ReplaceableForms forms;
  return forms;
}

}  // namespace

// ---- TppForm -----------------------------------------------------------------------------

TppForm::TppForm(TComponent* aOwner) : TForm(aOwner) {}

void TppForm::SetLanguageIndex(Integer value) {
  languageIndex_ = value;
  LanguageChanged();
}

void TppForm::SetReport(TComponent* value) {
  if (report_ != value) {
    if (report_) report_->RemoveFreeNotification(this);
    report_ = value;
    if (report_) report_->FreeNotification(this);
  }
  // Runs also when the same report is set again, so a dialog can rearrange itself after the report
  // changed.
  ReportAssigned();
}

void TppForm::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Cleared directly rather than through SetReport, so ReportAssigned does not run for a report
  // that is being freed.
  if (Operation == opRemove && AComponent == report_) report_ = nullptr;
}

// ---- TppCustomTemplateDialog ----

TppCustomTemplateDialog::~TppCustomTemplateDialog() {
  if (dataPipeline_) dataPipeline_->RemoveFreeNotification(this);
}

void TppCustomTemplateDialog::SetDataPipeline(TComponent* aPipeline) {
  if (dataPipeline_ == aPipeline) return;
  if (dataPipeline_) dataPipeline_->RemoveFreeNotification(this);
  dataPipeline_ = aPipeline;
  if (dataPipeline_) dataPipeline_->FreeNotification(this);
}

void TppCustomTemplateDialog::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataPipeline_) dataPipeline_ = nullptr;
}

void TppForm::ShowWarning(const String& aMessage) {
  SetModalResult(mrNone);
  ppShowMessageDialog(String(), aMessage, mtWarning, TMsgDlgButtons{mbOK});
}

void TppForm::ExitActiveEdit() {
  // Without an active control, or with one that is not an edit, this is null and nothing runs.
  auto* edit = dynamic_cast<TCustomEdit*>(ActiveControl());
  if (edit && edit->OnExit.Assigned()) edit->OnExit(edit);
}

void TppForm::GetCenteredPosition(Integer& aLeft, Integer& aTop) {
  ppGetCenteredPosition(Height(), Width(), aLeft, aTop);
}

Integer TppForm::ScaleToScreen(Integer aValue) {
  // Multiplying before dividing keeps the fraction until Round: at 144 screen and 96 form pixels
  // per inch, 3 gives 4.5 and so 4.
  return static_cast<Integer>(Round(static_cast<Extended>(aValue) * Screen->PixelsPerInch() / PixelsPerInch()));
}

Integer TppForm::ScaleToForm(Integer aValue) {
  return static_cast<Integer>(Round(static_cast<Extended>(aValue) * PixelsPerInch() / Screen->PixelsPerInch()));
}

bool TppForm::CloseQuery() {
  OnCloseQueryHook.CallIfAssigned(this);
  return inherited::CloseQuery();
}

void TppForm::Activate() {
  inherited::Activate();
  OnActivateHook.CallIfAssigned(this);
}

void TppForm::BeforeDestruction() {
  OnDestroyHook.CallIfAssigned(this);
  inherited::BeforeDestruction();
}

// ---- TppUpDown ---------------------------------------------------------------------------

TppUpDown::TppUpDown(TComponent* aOwner) : TUpDown(aOwner) { SetMin(-100); }

TppUpDown* TppUpDown::CreateForEdit(TCustomEdit* aEdit) {
  auto* upDown = new TppUpDown(aEdit->Owner());
  upDown->SetParent(aEdit->Parent());
  // Both controls share a parent, so their coordinates match: an edit at left 10, 100 wide, puts
  // an up-down 16 wide at 92, two pixels inside the edit's edge.
  upDown->SetBounds(aEdit->Left() + aEdit->Width() - upDown->Width() - 2, aEdit->Top() + 2, upDown->Width(),
                    aEdit->Height() - 4);
  return upDown;
}

void TppUpDown::Paint() {
  inherited::Paint();
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clBlack);
  const Integer w = Width() / 2;
  for (Integer i = 0; i < 3; ++i) {
    // LineTo leaves out its end, so the rows are 1, 3 and 5 pixels wide: with w = 8 they cover 7,
    // 6 to 8 and 5 to 9. The lower arrow mirrors them.
    canvas->MoveTo(w - i - 1, i + 2);
    canvas->LineTo(w + i, i + 2);
    canvas->MoveTo(w - i - 1, Height() - i - 3);
    canvas->LineTo(w + i, Height() - i - 3);
  }
}

// ---- TppCustomCancelDialog ---------------------------------------------------------------

TppCustomCancelDialog::TppCustomCancelDialog(TComponent* aOwner) : TppForm(aOwner), timer_(new TTimer(this)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(10);
  timer_->SetOnTimer(TNotifyEvent(this, &TppCustomCancelDialog::TimerFired));
}

void TppCustomCancelDialog::SetStatusText(const String& value) {
  statusText_ = value;
  StatusTextChanged();
}

TModalResult TppCustomCancelDialog::ShowModalStart() {
  modal_ = true;
  // ShowModal returns only after the dialog closes, so the timer starts before it and ticks inside
  // the modal loop; modal_ is set earlier still because DoShow reads it.
  timer_->SetEnabled(true);
  return ShowModal();
}

void TppCustomCancelDialog::TimerFired(TObject*) {
  // Stopped before the hook, which may run long and handle messages; another tick would start the
  // work twice.
  timer_->SetEnabled(false);
  OnStartHook.CallIfAssigned(this);
}

void TppCustomCancelDialog::DoShow() {
  if (!modal_) priorForm_ = Screen->ActiveForm() == this ? nullptr : Screen->ActiveForm();
  inherited::DoShow();
}

void TppCustomCancelDialog::DoHide() {
  inherited::DoHide();
  RestorePriorForm();
}

void TppCustomCancelDialog::BeforeDestruction() {
  RestorePriorForm();
  inherited::BeforeDestruction();
}

void TppCustomCancelDialog::RestorePriorForm() {
  // Forgotten before use, so the second call, from BeforeDestruction after DoHide, does nothing.
  TCustomForm* prior = priorForm_;
  priorForm_ = nullptr;
  if (!prior) return;
  // The form may have gone while the dialog was up.
  bool present = false;
  for (int i = 0; i < Screen->FormCount(); ++i) present = present || Screen->Forms(i) == prior;
  if (!present) return;
  if (!prior->Enabled()) prior->SetEnabled(true);
  // Focus goes back only while this dialog is still the active form, so another window chosen
  // meanwhile keeps it.
  if (prior->CanFocus() && Screen->ActiveForm() == this) prior->SetFocus();
}

// ---- registry ----------------------------------------------------------------------------

void RegisterReplaceableForm(TClass aAbstractClass, TClass aFormClass) {
  if (!aAbstractClass || !aFormClass) return;
  // Takes the same lock, so it must run before the guard below; it also drops the earlier form
  // class from the class registry.
  UnregisterReplaceableForm(aAbstractClass);
  RegisterClass(aFormClass);
  ReplaceableForms& forms = Forms();
  std::lock_guard guard(forms.lock);
  forms.byAbstractName[UpperCase(aAbstractClass->ClassName())] = aFormClass;
}

void UnregisterReplaceableForm(TClass aAbstractClass) {
  if (!aAbstractClass) return;
  ReplaceableForms& forms = Forms();
  std::lock_guard guard(forms.lock);
  auto found = forms.byAbstractName.find(UpperCase(aAbstractClass->ClassName()));
  if (found == forms.byAbstractName.end()) return;
  // Comes before the erase, which invalidates found.
  UnRegisterClass(found->second);
  forms.byAbstractName.erase(found);
}

TClass GetReplaceableFormClass(TClass aAbstractClass) {
  if (!aAbstractClass) return nullptr;
  ReplaceableForms& forms = Forms();
  std::lock_guard guard(forms.lock);
  auto found = forms.byAbstractName.find(UpperCase(aAbstractClass->ClassName()));
  return found == forms.byAbstractName.end() ? nullptr : found->second;
}

TppForm* ppCreateReplaceableForm(TClass aAbstractClass, TComponent* aOwner) {
  TClass formClass = GetReplaceableFormClass(aAbstractClass);
  if (!formClass) return nullptr;
  std::unique_ptr<TObject> made(formClass->NewInstance(aOwner));
  auto* form = dynamic_cast<TppForm*>(made.get());
  if (!form) return nullptr;
  // Runs while made still holds the form, so an exception here frees it.
  form->AfterConstruction();
  made.release();  // the owner frees it, or the caller
  return form;
}

void RegisterFormClasses() {
  RegisterResourceText("TppForm", kFormLayout);
  RegisterClassesOf<TppUpDown>();
}
