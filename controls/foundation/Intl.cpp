/*
 * Keeps the texts and settings the controls share in one global object, made on first use through
 * GlobalIntl, and lets other TwwIntl components push their values into it. A component copies
 * itself over when Connected is set to true and again when it has finished loading. The copy goes
 * one way and overwrites, so the last component to copy wins. Each object can also raise the mask
 * validation error and build dialog buttons from its own captions and font style.
 */
#include "controls/foundation/Intl.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

const char* const SMaskValidationError = "Invalid input value.  Use escape key to abandon changes";

namespace {

TwwIntl* gGlobalIntl = nullptr;

// Frees the global object at the program's exit, before the application object goes; when the
// application freed it first, its destructor has emptied the reference already.
struct GlobalIntlHolder {
  ~GlobalIntlHolder() { delete gGlobalIntl; }
};

constexpr Integer kDialogButtonWidth = 77;
constexpr Integer kPlainButtonHeight = 24;
constexpr Integer kBitmappedButtonHeight = 27;

// Scales a length designed for 96 pixels per inch. Multiplying before dividing keeps the
// precision, and the fraction is dropped: at 120 pixels per inch a width of 77 gives 9240 / 96 =
// 96.
Integer AtScreenResolution(Integer pixelsAt96) { return Screen->PixelsPerInch() * pixelsAt96 / 96; }

}  // namespace

const TwwIntlRef GlobalIntl;

// Creates the object whenever the pointer is null, so a call made after the object was freed
// builds a new one with the initial settings.
TwwIntl* TwwIntlRef::Get() const {
  if (!gGlobalIntl) {
    TApplication* owner = Application;
    // The class tables the object's destructor reads are made first, so that the holder, a
    // later static, frees the object while they still stand.
    GetPropList(TApplication::StaticClass());
    GetPropList(TwwIntl::StaticClass());
    static GlobalIntlHolder holder;
    gGlobalIntl = new TwwIntl(owner);
  }
  return gGlobalIntl;
}

// Asks without creating, which any call of Get would do.
bool TwwIntlRef::Exists() const { return gGlobalIntl != nullptr; }

// The holders are made here and live as long as the object, so ApplyToGlobalIntl can use them on
// both sides without a null check.
TwwIntl::TwwIntl(TComponent* AOwner)
    : TComponent(AOwner),
      ado_(std::make_unique<TwwADOIntl>()),
      navigator_(std::make_unique<TwwDBNavigatorIntl>()),
      searchDialog_(std::make_unique<TwwSearchDialogIntl>()),
      locateDialog_(std::make_unique<TwwLocateDialogIntl>()),
      monthCalendar_(std::make_unique<TwwMonthCalendarIntl>()),
      filterDialog_(std::make_unique<TwwFilterDialogIntl>()),
      richEdit_(std::make_unique<TwwDBRichEditIntl>()),
      userMessages_(std::make_unique<TwwUserMessagesIntl>()) {}

// The test matters because ordinary components are destroyed too: they must leave the global
// reference alone, and the values they copied into the global object stay there.
TwwIntl::~TwwIntl() {
  if (gGlobalIntl == this) gGlobalIntl = nullptr;
}

bool TwwIntl::IsGlobal() const { return gGlobalIntl == this; }

// A connected component passes a new style on at once. The IsGlobal test ends the chain: without
// it a connected global object would call itself without end.
void TwwIntl::SetCheckBoxInGridStyle(TwwCheckBoxInGridStyle value) {
  checkBoxInGridStyle_ = value;
  if (connected_ && !IsGlobal()) GlobalIntl->SetCheckBoxInGridStyle(value);
}

// Clearing the flag only stops later copying; it does not take back what the global object already
// received.
void TwwIntl::SetConnected(bool value) {
  connected_ = value;
  if (value) ApplyToGlobalIntl();
}

// While streaming, SetConnected may run before other properties are read. By now they are all set,
// so this second copy is complete whatever order they came in.
void TwwIntl::Loaded() {
  inherited::Loaded();
  if (connected_) ApplyToGlobalIntl();
}

// Only bare pointers go to CopyIntlHolder, so both objects keep owning their own holders and this
// component can be freed afterwards.
void TwwIntl::ApplyToGlobalIntl() {
  // Besides being pointless, copying the global object onto itself would lengthen its file name
  // each time: "grids.ini" would become "grids.ini.ini".
  if (IsGlobal()) return;
  TwwIntl* global = GlobalIntl;
  CopyIntlHolder(ado_.get(), global->ado_.get());
  CopyIntlHolder(navigator_.get(), global->navigator_.get());
  CopyIntlHolder(searchDialog_.get(), global->searchDialog_.get());
  CopyIntlHolder(locateDialog_.get(), global->locateDialog_.get());
  CopyIntlHolder(monthCalendar_.get(), global->monthCalendar_.get());
  CopyIntlHolder(filterDialog_.get(), global->filterDialog_.get());
  CopyIntlHolder(richEdit_.get(), global->richEdit_.get());
  CopyIntlHolder(userMessages_.get(), global->userMessages_.get());

  global->okCancelBitmapped_ = okCancelBitmapped_;
  global->btnOKCaption_ = btnOKCaption_;
  global->btnCancelCaption_ = btnCancelCaption_;
  // A base name: the global object holds the file's full name. A name that already ends in
  // ".ini" gets a second one, as grid layouts saved under it expect.
  global->iniFileName_ = iniFileName_.empty() || iniFileName_ == ".ini" ? String() : iniFileName_ + ".ini";
  // On the global object the setter's IsGlobal test holds, so this call just stores the style and
  // goes no further.
  global->SetCheckBoxInGridStyle(checkBoxInGridStyle_);
  global->onValidationErrorUsingMask_ = onValidationErrorUsingMask_;
  global->dialogFontStyle_ = dialogFontStyle_;
  global->useLocateMethodForSearch_ = useLocateMethodForSearch_;
  global->reopenTableOnClearRange_ = reopenTableOnClearRange_;
  global->defaultEpochYear_ = defaultEpochYear_;
  global->filterMemoSize_ = filterMemoSize_;
}

// Callers cannot count on an exception: when the handler clears doDefault, the method returns
// normally with no beep and no error. Without a handler the flag stays true and the error is
// thrown.
void TwwIntl::RaiseMaskValidationError(TObject* Sender, TField* Field) {
  // Through Format with one empty argument, so that a translated message may carry a %s.
  String msg = Format(SMaskValidationError, String());
  bool doDefault = true;
  onValidationErrorUsingMask_.CallIfAssigned(Sender, Field, msg, doDefault);
  if (!doDefault) return;
  MessageBeep(0);
  throw EInvalidOperation(msg);
}

// The button belongs to Form, which frees it, and comes back hidden and without a position, so the
// caller has to place it and make it visible.
TButton* TwwIntl::CreateDialogButton(TForm* Form, TBitBtnKind Kind) {
  TButton* button = nullptr;
  if (okCancelBitmapped_) {
    auto* bitBtn = new TBitBtn(Form);
    bitBtn->SetMargin(2);
    // The kind is set before the switch further down, so for OK, Cancel and Help the caption
    // assigned there has the last word over anything the kind brought along.
    bitBtn->SetKind(Kind);
    bitBtn->SetLayout(blGlyphLeft);
    bitBtn->SetNumGlyphs(2);
    bitBtn->SetSpacing(-1);
    bitBtn->Font()->SetColor(clWindowText);
    bitBtn->Font()->SetHeight(-11);
    bitBtn->Font()->SetName("MS Sans Serif");
    bitBtn->Font()->SetStyle(dialogFontStyle_);
    button = bitBtn;
  } else {
    button = new TButton(Form);
  }
  button->SetParent(Form);
  button->SetVisible(false);
  button->SetWidth(AtScreenResolution(kDialogButtonWidth));
  // Bitmapped buttons are slightly taller than plain ones: at 120 pixels per inch 27 scales to 33
  // and 24 to 30.
  button->SetHeight(AtScreenResolution(okCancelBitmapped_ ? kBitmappedButtonHeight : kPlainButtonHeight));
  switch (Kind) {
    case bkOK:
      button->SetCaption(btnOKCaption_);
      button->SetModalResult(mrOk);
      break;
    case bkCancel:
      button->SetCaption(btnCancelCaption_);
      button->SetModalResult(mrCancel);
      button->SetCancel(true);
      break;
    // Help takes a fixed caption instead of a stored one, and no modal result is assigned to it
    // here.
    case bkHelp:
      button->SetCaption("Help");
      break;
    // Other kinds get the size and parent but no caption or result from this method.
    default:
      break;
  }
  return button;
}

// The text holders are published without a setter, so streaming can fill the objects made by the
// constructor but not replace them.
void TwwIntl::Publish(TPublisher<TwwIntl>& p) {
  p.Property("ADO", &TwwIntl::ADO);
  p.Property("Navigator", &TwwIntl::Navigator);
  p.Property("SearchDialog", &TwwIntl::SearchDialog);
  p.Property("LocateDialog", &TwwIntl::LocateDialog);
  p.Property("MonthCalendar", &TwwIntl::MonthCalendar);
  p.Property("FilterDialog", &TwwIntl::FilterDialog);
  p.Property("RichEdit", &TwwIntl::RichEdit);
  p.Property("UserMessages", &TwwIntl::UserMessages);
  p.Property("OKCancelBitmapped", &TwwIntl::OKCancelBitmapped, &TwwIntl::SetOKCancelBitmapped);
  p.Property("BtnOKCaption", &TwwIntl::BtnOKCaption, &TwwIntl::SetBtnOKCaption).WrittenWhenEmpty();
  p.Property("BtnCancelCaption", &TwwIntl::BtnCancelCaption, &TwwIntl::SetBtnCancelCaption).WrittenWhenEmpty();
  p.Property("CheckBoxInGridStyle", &TwwIntl::CheckBoxInGridStyle, &TwwIntl::SetCheckBoxInGridStyle);
  p.Property("VersionInfoPower", &TwwIntl::VersionInfoPower, &TwwIntl::SetVersionInfoPower);
  p.Property("FilterMemoSize", &TwwIntl::FilterMemoSize, &TwwIntl::SetFilterMemoSize);
  p.Property("IniFileName", &TwwIntl::IniFileName, &TwwIntl::SetIniFileName).WrittenWhenEmpty();
  // A declared default is left out when the component is written, so it must equal the value a new
  // object starts with, or a saved setting would change on reading.
  p.Property("UseLocateMethodForSearch", &TwwIntl::UseLocateMethodForSearch, &TwwIntl::SetUseLocateMethodForSearch)
      .Default(true);
  p.Property("DialogFontStyle", &TwwIntl::DialogFontStyle, &TwwIntl::SetDialogFontStyle);
  p.Property("DefaultEpochYear", &TwwIntl::DefaultEpochYear, &TwwIntl::SetDefaultEpochYear).Default(1950);
  p.Property("OnValidationErrorUsingMask", &TwwIntl::OnValidationErrorUsingMask,
             &TwwIntl::SetOnValidationErrorUsingMask);
  p.Property("Connected", &TwwIntl::Connected, &TwwIntl::SetConnected);
}

void RegisterIntlClasses() {
  RegisterClass(TwwIntl::StaticClass());
}

void UnregisterIntlClasses() {
  UnRegisterClass(TwwIntl::StaticClass());
}
