// The company the program has open, as the report designer's data workspace offers it: while a
// run is set up on a company folder, the database session of the program's connections lists
// that folder under the folder's own name (the name the clerk typed on the start-up form) and
// reads its encrypted tables with the payroll's password. Nothing is written to an alias file.
#pragma once

#include "platform/runtime/Types.h"

class TppDataSettings;

// The name the session offers a company folder by: the folder's last part.
String CompanyDatabaseName(const String& aFolder);
// Offers the folder (replacing the company offered before); aFreeTables gives the session the
// tables' password.
void OfferCompanyDatabase(const String& aFolder, bool aFreeTables);
// Takes the offered company out again; nothing when none is offered.
void WithdrawCompanyDatabase();
// The name of the company offered now; empty when none is.
String OfferedCompanyDatabase();
// Settings that start the data workspace on the offered company through the program's session.
void SelectCompanyDatabase(TppDataSettings& aSettings);
