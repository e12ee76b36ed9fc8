// The table's filter text turned into the cursor's binary filter expression (the format
// platform/dbtables/FilterExpression.h reads) and installed on the cursor, so the cursor itself
// skips what does not match; and the record callbacks through which datasets run their
// record-filter events. One compiler object holds one compilation's state.
//
// A text is one logical expression: relations joined by AND and OR (one rank, grouping from the
// left), each relation at most one comparison of arithmetic terms. The left side of an operator
// must name a field of the table; the right side then becomes a constant of that field's type.
// Blanks belong to names, so operators stand alone only between parentheses or quotes. The
// compiler refuses rather than guesses: anything left over after the expression, a string constant
// past 255 characters or a blob past 65,535 bytes fails the compile before any constant is
// converted; the literal area is sized from the literals.
//
// A text that fails drops the old filter too, so the stored handle and the cursor agree. A table's
// RecordCount under active expression filters counts the records they pass.
#pragma once

#include <vector>

#include "platform/dbtables/BDEDataSet.h"

class TField;
class TTable;

enum TFilterLiteralType : Byte {
  flField, flString, flFloat, flDateTime, flDate, flTime, flBoolean, flInteger, flBCD, flSmallInt
};

// The type a constant compared with field takes.
TFilterLiteralType FilterLiteralTypeOfField(const TField& field);
// Whether the dataset has a field of that name, ignoring case.
bool TableHasField(TDataSet& table, const String& name);

// The blob of text over table's fields; empty when the text does not parse (a left operand that
// is no field warns first). A constant that does not convert raises EConvertError.
std::vector<Byte> CompileFilterExpression(const String& text, TDataSet& table);

// Installs text as the cursor filter of table in place of the one handle holds. An inactive
// table without force only clears the handle; an empty text drops the filter. A text that does
// not compile, or that the cursor refuses, drops the old filter, clears the handle and answers
// false; a constant that does not convert raises with the old filter and handle as they were.
bool ApplyFilterText(const String& text, TTable& table, TFilterHandle& handle, bool force);
// Deactivates and drops the filter of handle, if any, and clears it.
void DropEngineFilter(TBDEDataSet& dataSet, TFilterHandle& handle);
// Replaces the dataset's record callback (none removes it) and brings its records up to date.
// False when the cursor refuses it or there is no cursor.
bool InstallFilterCallback(TRecordFilterCallback callback, TBDEDataSet& dataSet, TFilterHandle& handle);
