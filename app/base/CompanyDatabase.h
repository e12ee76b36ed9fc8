// The company the program has open, offered to the report designer's data workspace: while a
// run is set up on a company folder, the database layer's session lists that folder as
// "Company", the program's own database (the designer starts on it and the views made there
// store it, so a saved layout reads whichever company is open), and by the folder's last part,
// which layouts saved before stored. Its encrypted tables are read with the payroll's password;
// nothing is written to an alias file.
#pragma once

#include "platform/runtime/Types.h"

class TppDataSettings;

// The name of the program's own database: the company open now, whichever folder it is.
inline constexpr const char* kOpenCompanyDatabase = "Company";

// The folder's own name the session offers it by too: the folder's last part.
String CompanyDatabaseName(const String& aFolder);
// Offers the folder as the program's own database and by its own name (replacing the company
// offered before), and for any database name nothing else answers, so a layout that names the
// folder of a company not open now reads the open one; aFreeTables gives the session the tables'
// password.
void OfferCompanyDatabase(const String& aFolder, bool aFreeTables);
// Takes the offered company out again; nothing when none is offered.
void WithdrawCompanyDatabase();
// The name views are made on while a company is offered (the program's own database); empty
// when none is.
String OfferedCompanyDatabase();
// Settings that start the data workspace on the offered company through the program's session.
void SelectCompanyDatabase(TppDataSettings& aSettings);
