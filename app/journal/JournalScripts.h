// The scripts of the template journal's stored layout: its code module fills the period, month,
// description and debit/credit texts through ExtractPeriod, a routine the payroll offers the
// report scripting language, computed from the journal dialog's run.
#pragma once

#include <string>

#include "platform/runtime/Types.h"

struct TPayrollSession;

// ExtractPeriod's answer for the run: "DATE" the last day of the pay month as DD/MM/YYYY, "MTH"
// the pay month as two digits, "DESC" "PAYROLL FOR THE MONTH OF " and the period, "DR_CR" the
// posting key of the side Value ("40" for "D", "50" otherwise); any other kind an empty text.
String ExtractPeriodText(const TPayrollSession& Session, const String& Kind, const String& Value);

// The "ProgramStream" value of the template journal's code module as the hex digits of a text
// form's binary value, in lines of the given indent.
std::string JournalCodeModuleProgramStream(const std::string& Indent);
