#include "platform/gui/FontDialog.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr int kCustomColorCount = 16;

String CustomColorName(int index) { return String("Color") + static_cast<char>('A' + index); }

}  // namespace

// --- TFontDialog ---------------------------------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

void TFontDialog::Publish(TPublisher<TFontDialog>& p) {
  p.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont);
  p.Property("Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen);
  p.Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0);
  p.Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0);
  p.Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects});
}

// ---- the colour list of the font dialog ----

namespace {

struct TNamedColor {
  const char* Name;
  TColor Color;
};

// The sixteen colours the platform's font dialog offers, in its order.
constexpr TNamedColor kFontColors[] = {
    {"Black", clBlack}, {"Maroon", clMaroon}, {"Green", clGreen},   {"Olive", clOlive},
    {"Navy", clNavy},   {"Purple", clPurple}, {"Teal", clTeal},     {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},     {"Lime", clLime},     {"Yellow", clYellow},
    {"Blue", clBlue},   {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite},
};

QIcon Swatch(TColor aColor) {
  const TColor rgb = ColorToRGB(aColor);
  QPixmap swatch(16, 12);
  swatch.fill(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  return QIcon(swatch);
}

// A "Color:" list under the dialog's effects, holding the font's colour chosen; a colour of none
// of the sixteen is offered as "Custom".
QComboBox* AddColorList(QFontDialog& aDialog, TColor aColor) {
  QGroupBox* effects = nullptr;
  for (QGroupBox* group : aDialog.findChildren<QGroupBox*>())
    if (group->findChild<QCheckBox*>()) effects = group;
  auto* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
  if (!layout) return nullptr;
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("&Color:"), effects);
  auto* list = new QComboBox(effects);
  list->setObjectName(QStringLiteral("kovarFontColor"));
  label->setBuddy(list);
  int chosen = -1;
  for (const TNamedColor& c : kFontColors) {
    if (ColorToRGB(c.Color) == ColorToRGB(aColor) && chosen < 0) chosen = list->count();
    list->addItem(Swatch(c.Color), QString::fromLatin1(c.Name), static_cast<qlonglong>(c.Color));
  }
  if (chosen < 0) {
    chosen = list->count();
    list->addItem(Swatch(aColor), QStringLiteral("Custom"), static_cast<qlonglong>(aColor));
  }
  list->setCurrentIndex(chosen);
  row->addWidget(label);
  row->addWidget(list, 1);
  layout->addLayout(row);
  return list;
}

}  // namespace

bool TFontDialog::RunQtDialog() {
  if (!detail::CanShowDialogs()) return false;
  QFont initial(detail::Cp1252ToQString(font_->Name()));
  initial.setPointSize(font_->Size() > 0 ? font_->Size() : 8);
  const TFontStyles styles = font_->Style();
  initial.setBold(styles.Contains(fsBold));
  initial.setItalic(styles.Contains(fsItalic));
  initial.setUnderline(styles.Contains(fsUnderline));
  initial.setStrikeOut(styles.Contains(fsStrikeOut));
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (options_.Contains(fdFixedPitchOnly)) options |= QFontDialog::MonospacedFonts;
  if (options_.Contains(fdScalableOnly) || options_.Contains(fdTrueTypeOnly)) options |= QFontDialog::ScalableFonts;
  CancelMouseCapture();
  QFontDialog dialog(initial);
  dialog.setOptions(options);
  dialog.setWindowTitle(QStringLiteral("Font"));
  // The effects carry the colour as the platform's dialog does.
  QComboBox* colors = options_.Contains(fdEffects) ? AddColorList(dialog, font_->Color()) : nullptr;
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  font_->SetName(detail::QStringToCp1252(chosen.family()));
  font_->SetSize(chosen.pointSize());
  TFontStyles result;
  if (chosen.bold()) result.Include(fsBold);
  if (chosen.italic()) result.Include(fsItalic);
  if (options_.Contains(fdEffects) && chosen.underline()) result.Include(fsUnderline);
  if (options_.Contains(fdEffects) && chosen.strikeOut()) result.Include(fsStrikeOut);
  font_->SetStyle(result);
  if (colors && colors->currentIndex() >= 0) font_->SetColor(static_cast<TColor>(colors->currentData().toLongLong()));
  return true;
}

bool TFontDialog::Execute() {
  TFont saved;
  saved.Assign(font_.get());
  if (!Application->ModalResponder()) {
    if (RunQtDialog()) return true;
    font_->Assign(&saved);
    return false;
  }
  TModalRequest request;
  request.Kind = mkFont;
  request.Caption = "Font";
  Integer refusedSize = -1;
  for (;;) {
    request.Value = font_->Name();
    request.Index = font_->Size();
    request.Result = 0;
    const String shownName = request.Value;
    const Integer shownSize = request.Index;
    AskResponder(request);
    if (request.Result != mrOk) {
      font_->Assign(&saved);
      return false;
    }
    if (request.Value != shownName && !Trim(request.Value).empty()) font_->SetName(Trim(request.Value));
    if (request.Index != shownSize) font_->SetSize(request.Index);
    const bool limited = options_.Contains(fdLimitSize) && maxFontSize_ > 0;
    const Integer size = font_->Size();
    if (size > 0 && (!limited || (size >= minFontSize_ && size <= maxFontSize_))) return true;
    const String message = limited ? "Size must be between " + IntToStr(minFontSize_) + " and " +
                                         IntToStr(maxFontSize_) + " points."
                                   : String("Size must be a number.");
    MessageDlgEx(message, "Font", mtWarning, TMsgDlgButtons{mbOK}, mbOK);
    // A script that repeats a refused size would never stop: it counts as Cancel.
    if (size == refusedSize) {
      font_->Assign(&saved);
      return false;
    }
    refusedSize = size;
  }
}

// --- TColorDialog --------------------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), customColors_(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

void TColorDialog::Publish(TPublisher<TColorDialog>& p) {
  p.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor).Type(TypeInfoColor()).Default(clBlack);
  p.Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
  p.Property("Options", &TColorDialog::Options, &TColorDialog::SetOptions);
}

bool TColorDialog::RunQtDialog(TColor& chosen) {
  if (!detail::CanShowDialogs()) return false;
  for (int i = 0; i < kCustomColorCount; ++i) {
    const String text = customColors_->Values(CustomColorName(i));
    const TColor c = text.empty() ? clWhite : static_cast<TColor>(StrToIntDef("$" + text, 0xFFFFFF));
    QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  }
  const TColor rgb = ColorToRGB(color_);
  CancelMouseCapture();
  const QColor color = QColorDialog::getColor(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)), nullptr,
                                              QStringLiteral("Color"), QColorDialog::DontUseNativeDialog);
  for (int i = 0; i < kCustomColorCount; ++i) {
    const QColor c = QColorDialog::customColor(i);
    const TColor value = RGB(static_cast<Byte>(c.red()), static_cast<Byte>(c.green()), static_cast<Byte>(c.blue()));
    customColors_->SetValues(CustomColorName(i), IntToHex(static_cast<Integer>(value), 6));
  }
  if (!color.isValid()) return false;
  chosen = RGB(static_cast<Byte>(color.red()), static_cast<Byte>(color.green()), static_cast<Byte>(color.blue()));
  return true;
}

bool TColorDialog::Execute() {
  TColor chosen = color_;
  if (Application->ModalResponder()) {
    TModalRequest request;
    request.Kind = mkColor;
    request.Caption = "Color";
    request.Index = static_cast<Integer>(color_);
    AskResponder(request);
    if (request.Result != mrOk) return false;
    chosen = static_cast<TColor>(request.Index);
  } else if (!RunQtDialog(chosen)) {
    return false;
  }
  color_ = chosen;
  return true;
}
