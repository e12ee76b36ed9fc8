/*
 * Stores a boolean as a 16-bit word and translates it to and from two display texts.
 * SetDisplayValues splits the pair once, and reading, parsing and the default width all use the
 * cached halves.
 */
#include "platform/data/BooleanField.h"

#include <algorithm>

#include "platform/runtime/Strings.h"

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

void TBooleanField::SetDisplayValues(const String& value) {
  displayValues_ = value;
  size_t pos = value.find(';');
  // Without a semicolon the whole value is the true text and false shows blank: "Yes" gives "Yes"
  // and "". An empty value restores True and False.
  if (pos == String::npos) {
    trueText_ = value.empty() ? "True" : value;
    falseText_ = value.empty() ? "False" : String();
  } else {
    trueText_ = value.substr(0, pos);
    falseText_ = value.substr(pos + 1);
  }
  PropertyChanged(true);
}

Integer TBooleanField::DefaultDisplayWidth() const {
  return static_cast<Integer>(std::max(trueText_.size(), falseText_.size()));
}

bool TBooleanField::AsBoolean() const {
  Word value = 0;
  return GetData(&value) && value != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  // The class library's 16-bit Boolean: true is all bits set.
  Word native = value ? 0xFFFF : 0;
  SetData(&native);
}

String TBooleanField::AsString() const {
  Word value = 0;
  if (!GetData(&value)) return String();
  return value != 0 ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const String& value) {
  if (value.empty()) {
    // Empty input means whichever side has a blank text, false being tried first; the value is
    // cleared only when both texts are non-empty.
    if (falseText_.empty()) SetAsBoolean(false);
    else if (trueText_.empty()) SetAsBoolean(true);
    else Clear();
    return;
  }
  auto startsText = [&](const String& text) {
    return value.size() <= text.size() && AnsiCompareText(value, text.substr(0, value.size())) == 0;
  };
  // False wins when a prefix fits both texts: with "On;Off", "o" sets false while "on" sets true.
  if (startsText(falseText_)) SetAsBoolean(false);
  else if (startsText(trueText_)) SetAsBoolean(true);
  else RaiseFieldError(DBMessages::InvalidBoolValue, value);
}
