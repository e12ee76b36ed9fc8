// The password the payroll gives to its encrypted tables when the connection is not a data
// dictionary's. One definition for the payroll's forms and data modules and for the sample
// company generator, which encrypts the same tables with it.
#pragma once

inline constexpr const char* kPayrollTablePassword = "PLUTO7305";
