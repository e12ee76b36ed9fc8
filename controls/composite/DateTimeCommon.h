// What the date-time picker and the month calendar share: the error of a date outside their
// limits and the event that makes days bold.
#pragma once

#include "platform/runtime/Exceptions.h"
#include "platform/components/Events.h"

// A value outside MinDate and MaxDate.
KOVAR_DECLARE_EXCEPTION(EDateTimeError, Exception);

// Asked for each day shown; Accept makes the day bold.
using TCalcBoldDayEvent =
    TMethodRef<void(TObject* Sender, TDateTime ADate, Integer Month, Integer Day, Integer Year, bool& Accept)>;
