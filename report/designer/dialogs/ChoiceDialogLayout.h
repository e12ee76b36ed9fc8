// The layout the designer's small choice dialogs share (DB text, DB calc, shift, drill-down):
// labelled drop-downs 220 pixels wide in a column, OK and Cancel under them, and the client
// area fitted around. The dialog owns every control placed.
#pragma once

#include "platform/components/Events.h"
#include "platform/gui/ComboBox.h"

class TButton;
class TLabel;
class TWinControl;

struct TppLabelledCombo {
  TLabel* Label;
  TComboBox* Combo;
};

// The label and drop-down of row aRow, the first being 0.
// Also laid out by it: the calc timing dialog.
TppLabelledCombo ppPlaceLabelledCombo(TWinControl* aDialog, Integer aRow, TComboBoxStyle aStyle);

struct TppOKCancel {
  TButton* OK;
  TButton* Cancel;
};

// OK (the default button, its click to aOnOK) and Cancel under aRows rows.
TppOKCancel ppPlaceOKCancel(TWinControl* aDialog, Integer aRows, TNotifyEvent aOnOK);

// OK's and Cancel's texts in the current language.
void ppCaptionOKCancel(const TppOKCancel& aButtons);
