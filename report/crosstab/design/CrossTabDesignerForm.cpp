/*
 * Runs a modal dialog around a crosstab designer panel, from building its buttons to handing the
 * edits back. The constructor makes the fixed controls, and DoCreate then adds the panel and
 * applies the stored window settings. The first activation that finds a crosstab in the inherited
 * CrossTab loads it into the panel and remembers it in crossTab_. On closing, the settings are
 * saved whatever the outcome, and the panel's crosstab is assigned back unless cancelled_ is set.
 * The panel is deleted before the form itself goes, so the code that runs at either end checks
 * designer_ for null.
 */
#include "report/crosstab/design/CrossTabDesignerForm.h"

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StatusBar.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"

namespace {

constexpr const char* kSection = "Crosstab Dialog";

}  // namespace

TppCrossTabDesignerForm::TppCrossTabDesignerForm(TComponent* aOwner) : TppCustomCrossTabDesignerForm(aOwner) {
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(719);
  SetClientHeight(555);

  pnlButtons = new TPanel(this);
  pnlButtons->SetBevelOuter(bvNone);
  pnlButtons->SetCaption("");
  pnlButtons->SetParent(this);
  pnlButtons->SetAlign(alBottom);
  pnlButtons->SetHeight(36);
  pnlOKCancel = new TPanel(this);
  pnlOKCancel->SetBevelOuter(bvNone);
  pnlOKCancel->SetCaption("");
  pnlOKCancel->SetParent(pnlButtons);
  pnlOKCancel->SetAlign(alRight);
  pnlOKCancel->SetWidth(215);
  btnOK = new TButton(this);
  btnOK->SetParent(pnlOKCancel);
  btnOK->SetBounds(49, 6, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = new TButton(this);
  btnCancel->SetParent(pnlOKCancel);
  btnCancel->SetBounds(132, 6, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = TNotifyEvent(this, &TppCrossTabDesignerForm::btnCancelClick);
  sbrStatus = new TStatusBar(this);
  sbrStatus->SetParent(this);
  sbrStatus->SetSimplePanel(true);
  sbrStatus->SetVisible(false);
  // Comes last because it writes to btnOK and btnCancel, which have to exist by now.
  LanguageChanged();
}

TppCrossTabDesignerForm::~TppCrossTabDesignerForm() = default;

void TppCrossTabDesignerForm::LanguageChanged() {
  SetCaption(ppLoadStr(662));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

void TppCrossTabDesignerForm::DoCreate() {
  // The panel is created ahead of the inherited step, so whatever that step sets off already finds
  // designer_ in place.
  FormCreate();
  inherited::DoCreate();
}

void TppCrossTabDesignerForm::Activate() {
  inherited::Activate();
  FormActivate();
}

void TppCrossTabDesignerForm::DoClose(TCloseAction& Action) {
  // The inherited close runs second, so by then the settings are stored and the crosstab already
  // holds the edits.
  FormClose(Action);
  inherited::DoClose(Action);
}

void TppCrossTabDesignerForm::BeforeDestruction() {
  FormDestroy();
  inherited::BeforeDestruction();
}

void TppCrossTabDesignerForm::FormCreate() {
  // The shared dialog layout is fixed and centred; this one is sized by the user and placed
  // where the settings say.
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
  SetPosition(poDesigned);
  cancelled_ = false;
  designer_ = new TppCrossTabDesigner(this);
  designer_->SetParent(this);
  designer_->SetAlign(alClient);
  // Has to follow the creation of the panel: the stored field list width and tips flag are passed
  // straight to it and would be skipped without it.
  LoadSettings();
}

void TppCrossTabDesignerForm::FormActivate() {
  // The copy is taken once: a later activation (back from the panel's font, colour or format
  // dialog, or from another window) would otherwise throw away every edit made so far.
  if (crossTab_ || !designer_) return;
  // When CrossTab is null or of another class, crossTab_ stays null and the next activation tries
  // again.
  auto* crossTab = dynamic_cast<TppCrossTab*>(CrossTab);
  if (!crossTab) return;
  crossTab_ = crossTab;
  designer_->LoadCrossTab(crossTab);
}

void TppCrossTabDesignerForm::btnCancelClick(TObject*) { cancelled_ = true; }

void TppCrossTabDesignerForm::FormClose(TCloseAction&) {
  // Stands before the cancel check, so a cancelled dialog still remembers its size and place.
  SaveSettings();
  if (cancelled_) return;
  // Closing from the title bar involves no button, so the OK result is set here to match the edits
  // being kept.
  SetModalResult(mrOk);
  if (crossTab_ && designer_ && designer_->CrossTab()->Modified()) crossTab_->Assign(designer_->CrossTab());
}

void TppCrossTabDesignerForm::FormDestroy() {
  delete designer_;
  // Cleared so that the null checks in FormClose and SaveSettings hold if either runs after this.
  designer_ = nullptr;
}

// Scales 790 by 600, meant for a 1024 by 768 screen, with integer division: 1920 by 1080 gives
// 1481 by 843. A width of exactly 1024 returns the base size whatever the height.
TPoint TppCrossTabDesignerForm::DefaultSize(Integer aScreenWidth, Integer aScreenHeight) {
  if (aScreenWidth == 1024) return TPoint{790, 600};
  return TPoint{790 * aScreenWidth / 1024, 600 * aScreenHeight / 768};
}

void TppCrossTabDesignerForm::LoadSettings() {
  const Integer screenWidth = Screen->Width(), screenHeight = Screen->Height();
  const TPoint size = DefaultSize(screenWidth, screenHeight);
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  // Without a storage the dialog keeps the client size from the constructor, and the panel its own
  // defaults.
  if (!storage) return;
  const Integer state = storage->ReadInteger(kSection, "WindowState", 0);
  // Only a normal window takes the stored bounds. With nothing stored, a 1920 by 1080 screen gives
  // Left (1920 - 1481) / 2 = 219 and Top (1080 - 843) / 2 = 118.
  if (state == 0) {
    const Integer width = storage->ReadInteger(kSection, "Width", size.X);
    const Integer height = storage->ReadInteger(kSection, "Height", size.Y);
    SetLeft(storage->ReadInteger(kSection, "Left", (screenWidth - size.X) / 2));
    SetTop(storage->ReadInteger(kSection, "Top", (screenHeight - size.Y) / 2));
    SetWidth(width);
    SetHeight(height);
  }
  // A minimised dialog would open out of sight.
  if (state == 0 || state == 2) SetWindowState(static_cast<TWindowState>(state));
  if (designer_) {
    designer_->SetFieldListWidth(storage->ReadInteger(kSection, "Field List Width", 185));
    designer_->SetTipsVisible(storage->ReadBool(kSection, "Tips Visible", true));
  }
}

void TppCrossTabDesignerForm::SaveSettings() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (!storage) return;
  storage->WriteInteger(kSection, "WindowState", static_cast<Integer>(WindowState()));
  storage->WriteInteger(kSection, "Left", Left());
  storage->WriteInteger(kSection, "Top", Top());
  storage->WriteInteger(kSection, "Width", Width());
  storage->WriteInteger(kSection, "Height", Height());
  if (designer_) {
    storage->WriteInteger(kSection, "Field List Width", designer_->FieldListWidth());
    storage->WriteBool(kSection, "Tips Visible", designer_->GetTipsVisible());
  }
}

void RegisterCrossTabDesignerForm() {
  // The base class is the key: unregistering passes it alone, so both calls must name the same
  // one.
  RegisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass(), TppCrossTabDesignerForm::StaticClass());
}

void UnregisterCrossTabDesignerForm() { UnregisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass()); }
