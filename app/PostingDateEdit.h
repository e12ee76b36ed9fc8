// TPostingDateEdit: an edit that holds a date, standing in for the data-aware date picker of
// the reference form. The date shows as text in the short date format of the format
// settings; Date answers what the text says (the date last set while the text is no date).
// Epoch is the first year that two-digit years of the data-aware picker fall in.
#pragma once

#include "platform/gui/Edit.h"

class TPostingDateEdit : public TEdit {
  KOVAR_CLASS(TPostingDateEdit, TEdit)

  explicit TPostingDateEdit(TComponent* AOwner) : TEdit(AOwner) {}

  TDateTime Date() const;
  void SetDate(TDateTime value);
  Integer Epoch() const { return epoch_; }
  void SetEpoch(Integer value) { epoch_ = value; }

  static void Publish(TPublisher<TPostingDateEdit>& p);

 private:
  TDateTime date_ = 0;
  Integer epoch_ = 1950;
};
