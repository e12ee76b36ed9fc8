/*
 * Runs a modeless find or replace dialog over one set of fields: search text, replacement text,
 * options and position. Execute either passes them to the modal responder and acts on its answer
 * at once, or builds a Qt dialog on first use, fills it with ShowValues and returns while it stays
 * open. A button click copies the widgets back with TakeValues, then calls Press, which marks the
 * button in the options and lets the virtual Find choose the event. Closing, by the responder or
 * in Qt, ends in Closed.
 */
#include "platform/gui/FindDialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "platform/gui/TextCodec.h"

namespace {

// The options a button press reports: the dialog's own choices plus the button's flag.
constexpr TFindOptions kPressFlags{frFindNext, frReplace, frReplaceAll};

// Returns null when the dialog has no such widget, which is normal for "replace" in a find dialog
// and for "up" and "down" in a replace dialog.
template <class W>
W* Child(QDialog* dialog, const char* name) {
  return dialog->findChild<W*>(QLatin1String(name));
}

}  // namespace

// --- TFindDialog ---------------------------------------------------------------------------

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

// Defined here because the header only forward-declares QDialog, and unique_ptr needs the complete
// type to delete it.
TFindDialog::~TFindDialog() = default;

void TFindDialog::Publish(TPublisher<TFindDialog>& p) {
  p.Property("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
  p.Property("Options", &TFindDialog::Options, &TFindDialog::SetOptions).Default(TFindOptions{frDown});
  p.Property("OnFind", &TFindDialog::OnFind);
}

void TFindDialog::SetFindText(const String& value) {
  findText_ = value;
  // ShowValues needs the widgets; before they are built the field alone is enough, as Execute
  // fills the dialog when it shows it.
  if (dialog_) ShowValues();
}

void TFindDialog::SetOptions(TFindOptions value) {
  options_ = value;
  if (dialog_) ShowValues();
}

bool TFindDialog::Execute() {
  if (Application->ModalResponder()) {
    open_ = true;
    TModalRequest request;
    request.Kind = Kind();
    request.Caption = Caption();
    request.Value = findText_;
    request.Value2 = replaceText_;
    // options_ still carries the flag of the last press. It is taken out here so that a press flag
    // in the answer can only come from the responder.
    request.Index = static_cast<Integer>((options_ - kPressFlags).Bits());
    // The dialog stays open after a press: OnClose belongs to closing it.
    request.Subject = this;
    OnShow.CallIfAssigned(this);
    Application->Respond(request);
    if (request.Result != mrOk) {
      Closed();
      return true;
    }
    findText_ = request.Value;
    if (Kind() == mkReplace) replaceText_ = request.Value2;
    options_ = TFindOptions::FromBits(static_cast<std::uint64_t>(request.Index));
    const TFindOptions pressed = options_ * TFindOptions{frReplace, frReplaceAll};
    options_ -= kPressFlags;
    // With neither replace flag the answer counts as Find Next, so a responder that leaves Index
    // alone gets a plain search.
    Press(pressed.Empty() ? TFindOptions{frFindNext} : pressed);
    return true;
  }
  if (!detail::CanShowDialogs()) return false;
  // Built here and not in the constructor, where the virtual Kind and Caption would still be this
  // class's own even for a replace dialog.
  if (!dialog_) BuildQtDialog();
  ShowValues();
  // The initial (-1, -1) fails this test and leaves the placement to the window system.
  if (position_.X >= 0 && position_.Y >= 0) dialog_->move(position_.X, position_.Y);
  dialog_->show();
  dialog_->raise();
  open_ = true;
  return true;
}

void TFindDialog::CloseDialog() {
  if (!open_) return;
  if (dialog_) dialog_->hide();
  Closed();
}

// open_ is cleared before the event, so a handler that calls CloseDialog returns at once and
// OnClose does not fire twice.
void TFindDialog::Closed() {
  open_ = false;
  OnClose.CallIfAssigned(this);
}

// The flag of the previous press is swapped for the new one: {frDown, frFindNext} with Replace
// pressed becomes {frDown, frReplace}. It stays in options_ so that handlers can read which button
// was used.
void TFindDialog::Press(TFindOptions options) {
  options_ = (options_ - kPressFlags) + options;
  Find();
}

void TFindDialog::Find() { OnFind.CallIfAssigned(this); }

void TFindDialog::BuildQtDialog() {
  dialog_ = std::make_unique<QDialog>();
  QDialog* d = dialog_.get();
  d->setWindowTitle(detail::Cp1252ToQString(Caption()));
  auto* form = new QFormLayout(d);
  auto* find = new QLineEdit(d);
  find->setObjectName(QStringLiteral("find"));
  form->addRow(QStringLiteral("Fi&nd what:"), find);
  if (Kind() == mkReplace) {
    auto* replace = new QLineEdit(d);
    replace->setObjectName(QStringLiteral("replace"));
    form->addRow(QStringLiteral("Re&place with:"), replace);
  }
  auto* whole = new QCheckBox(QStringLiteral("Match &whole word only"), d);
  whole->setObjectName(QStringLiteral("whole"));
  form->addRow(whole);
  auto* matchCase = new QCheckBox(QStringLiteral("Match &case"), d);
  matchCase->setObjectName(QStringLiteral("case"));
  form->addRow(matchCase);
  if (Kind() == mkFind) {
    auto* up = new QRadioButton(QStringLiteral("&Up"), d);
    up->setObjectName(QStringLiteral("up"));
    auto* down = new QRadioButton(QStringLiteral("&Down"), d);
    down->setObjectName(QStringLiteral("down"));
    form->addRow(up, down);
  }
  auto* buttons = new QDialogButtonBox(d);
  QPushButton* next = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::ActionRole);
  next->setDefault(true);
  QObject::connect(next, &QPushButton::clicked, d, [this] {
    // The widgets must be read before Press, or the handler would see the texts and options from
    // before the user's edits.
    TakeValues();
    Press({frFindNext});
  });
  if (Kind() == mkReplace) {
    QPushButton* replace = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    QObject::connect(replace, &QPushButton::clicked, d, [this] {
      TakeValues();
      Press({frReplace});
    });
    QPushButton* all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    QObject::connect(all, &QPushButton::clicked, d, [this] {
      TakeValues();
      Press({frReplaceAll});
    });
  }
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  QObject::connect(cancel, &QPushButton::clicked, d, [this] { CloseDialog(); });
  // Escape and the window's close button reject the dialog without passing through CloseDialog;
  // the test of open_ keeps OnClose to one call per showing.
  QObject::connect(d, &QDialog::rejected, d, [this] {
    if (open_) Closed();
  });
  form->addRow(buttons);
}

void TFindDialog::ShowValues() {
  QDialog* d = dialog_.get();
  Child<QLineEdit>(d, "find")->setText(detail::Cp1252ToQString(findText_));
  if (auto* replace = Child<QLineEdit>(d, "replace")) replace->setText(detail::Cp1252ToQString(replaceText_));
  auto setUp = [this](QAbstractButton* box, TFindOption value, TFindOption hide, TFindOption disable) {
    if (!box) return;
    box->setChecked(options_.Contains(value));
    box->setVisible(!options_.Contains(hide));
    box->setEnabled(!options_.Contains(disable));
  };
  setUp(Child<QCheckBox>(d, "whole"), frWholeWord, frHideWholeWord, frDisableWholeWord);
  setUp(Child<QCheckBox>(d, "case"), frMatchCase, frHideMatchCase, frDisableMatchCase);
  setUp(Child<QRadioButton>(d, "down"), frDown, frHideUpDown, frDisableUpDown);
  if (auto* up = Child<QRadioButton>(d, "up")) {
    // A checked radio button in an exclusive pair ignores setChecked(false), so clearing "down" is
    // not enough: checking "up" is what releases it.
    up->setChecked(!options_.Contains(frDown));
    up->setVisible(!options_.Contains(frHideUpDown));
    up->setEnabled(!options_.Contains(frDisableUpDown));
  }
}

void TFindDialog::TakeValues() {
  QDialog* d = dialog_.get();
  findText_ = detail::QStringToCp1252(Child<QLineEdit>(d, "find")->text());
  if (auto* replace = Child<QLineEdit>(d, "replace")) replaceText_ = detail::QStringToCp1252(replace->text());
  auto take = [this](QAbstractButton* box, TFindOption value) {
    // A replace dialog has no direction buttons, so frDown keeps the value it had.
    if (!box) return;
    if (box->isChecked()) options_.Include(value);
    else options_.Exclude(value);
  };
  take(Child<QCheckBox>(d, "whole"), frWholeWord);
  take(Child<QCheckBox>(d, "case"), frMatchCase);
  take(Child<QRadioButton>(d, "down"), frDown);
  // Remembered at each press, so the next Execute reopens the dialog here.
  position_ = TPoint{d->x(), d->y()};
}

// --- TReplaceDialog ------------------------------------------------------------------------

void TReplaceDialog::Publish(TPublisher<TReplaceDialog>& p) {
  p.Property("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
  p.Property("OnReplace", &TReplaceDialog::OnReplace);
}

// The text is held by the base class, whose ShowValues and TakeValues move it to and from the
// "replace" field.
void TReplaceDialog::SetReplaceText(const String& value) {
  replaceText_ = value;
  if (dialog_) ShowValues();
}

// Reached from Press, which has just set the flag tested here; Find Next falls through to the
// inherited OnFind.
void TReplaceDialog::Find() {
  if (options_.Contains(frReplace) || options_.Contains(frReplaceAll))
    OnReplace.CallIfAssigned(this);
  else
    OnFind.CallIfAssigned(this);
}
