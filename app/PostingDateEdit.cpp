/*
 * Keeps a date beside the edit's text, so after SetDate, typing "abc" makes Date return the date
 * set before.
 */
#include "app/PostingDateEdit.h"

#include "platform/runtime/DateFormat.h"

void TPostingDateEdit::Publish(TPublisher<TPostingDateEdit>& p) {
  p.Property("Epoch", &TPostingDateEdit::Epoch, &TPostingDateEdit::SetEpoch).Default(1950);
}

TDateTime TPostingDateEdit::Date() const { return StrToDateDef(Text(), date_); }

void TPostingDateEdit::SetDate(TDateTime value) {
  date_ = value;
  SetText(DateToStr(value));
}
