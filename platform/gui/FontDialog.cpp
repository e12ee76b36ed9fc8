#include "platform/gui/FontDialog.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QFontDatabase>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <climits>
#include <cstdlib>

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
  // The sample shows the text in the colour chosen, as it shows the family, size and style.
  QLineEdit* sample = nullptr;
  for (QGroupBox* group : aDialog.findChildren<QGroupBox*>())
    if (group != effects && !sample) sample = group->findChild<QLineEdit*>();
  if (sample) {
    const auto showColor = [list, sample] {
      const TColor rgb = ColorToRGB(static_cast<TColor>(list->currentData().toLongLong()));
      QPalette palette = sample->palette();
      palette.setColor(QPalette::Text, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
      sample->setPalette(palette);
    };
    showColor();
    QObject::connect(list, &QComboBox::currentIndexChanged, sample, showColor);
  }
  return list;
}

// ---- the style kept across families ----

// A style naming a width of its own: a family's plain face is none of these.
bool NamesAWidth(const QString& aStyle) {
  for (const char* word : {"Condensed", "Narrow", "Compressed", "Expanded", "Extended", "Wide"})
    if (aStyle.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  return false;
}

// Whether the face slants: italic or oblique (the database's own italic() leaves oblique out).
bool Slants(const QString& aFamily, const QString& aStyle) { return QFontDatabase::font(aFamily, aStyle, 12).italic(); }

// The family's style closest to a face upright or slanting of the weight, at its normal width.
QString ClosestStyle(const QString& aFamily, bool aItalic, int aWeight) {
  QString best;
  int bestDistance = INT_MAX;
  for (const QString& style : QFontDatabase::styles(aFamily)) {
    int distance = std::abs(QFontDatabase::weight(aFamily, style) - aWeight);
    if (NamesAWidth(style)) distance += 1000;
    if (Slants(aFamily, style) != aItalic) distance += 10000;
    if (distance < bestDistance) {
      best = style;
      bestDistance = distance;
    }
  }
  return best;
}

// The dialog's list whose label names it ("&Font", "Font st&yle").
QListView* ListLabelled(QFontDialog& aDialog, QLatin1String aLabel) {
  for (QLabel* label : aDialog.findChildren<QLabel*>())
    if (label->text() == aLabel) return qobject_cast<QListView*>(label->buddy());
  return nullptr;
}

QString CurrentEntry(QListView* aList) { return aList->currentIndex().data().toString(); }

void ChooseEntry(QListView* aList, const QString& aText) {
  QAbstractItemModel* model = aList->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex at = model->index(row, 0);
    if (at.data().toString() != aText) continue;
    aList->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    aList->scrollTo(at);
    return;
  }
}

// The dialog keeps the style across families by its name, and where the new family has no
// style of that name ("Regular" against "Book" or "Roman") it takes the family's first listed,
// which may be a condensed italic; likewise when it opens on a font named by its attributes. The
// style kept here is the face's slant and weight, and each family shown gets its closest style.
void KeepStyleAcrossFamilies(QFontDialog& aDialog, const QFont& aInitial) {
  QListView* families = ListLabelled(aDialog, QLatin1String("&Font"));
  QListView* styles = ListLabelled(aDialog, QLatin1String("Font st&yle"));
  if (!families || !styles || !families->selectionModel() || !styles->selectionModel()) return;
  struct TKept {
    bool Italic;
    int Weight;
    QString Family;  // the family the kept style was chosen in
    bool Choosing = false;
  };
  auto kept = std::make_shared<TKept>(TKept{aInitial.italic(), aInitial.weight(), QString()});
  const auto chooseClosest = [=] {
    kept->Family = CurrentEntry(families);
    const QString closest = ClosestStyle(kept->Family, kept->Italic, kept->Weight);
    if (closest.isEmpty() || closest == CurrentEntry(styles)) return;
    kept->Choosing = true;
    ChooseEntry(styles, closest);
    kept->Choosing = false;
  };
  // Once the dialog's own handler has listed the new family's styles and picked one: whether it
  // runs before or after this one is not ours to know.
  QObject::connect(families->selectionModel(), &QItemSelectionModel::currentChanged, &aDialog,
                   [=, dialog = &aDialog] { QMetaObject::invokeMethod(dialog, chooseClosest, Qt::QueuedConnection); });
  // A style the user picks becomes the one kept; the dialog's own pick on a change of family
  // (the family already new) does not.
  QObject::connect(styles->selectionModel(), &QItemSelectionModel::currentChanged, &aDialog,
                   [=](const QModelIndex& aCurrent) {
                     if (kept->Choosing || !aCurrent.isValid() || CurrentEntry(families) != kept->Family) return;
                     const QString style = aCurrent.data().toString();
                     kept->Italic = Slants(kept->Family, style);
                     kept->Weight = QFontDatabase::weight(kept->Family, style);
                   });
  chooseClosest();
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
  KeepStyleAcrossFamilies(dialog, initial);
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
