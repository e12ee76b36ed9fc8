// The data workspace's design library's start-up: the language module "rwDATA", the database
// settings dialog as the form for TppCustomDataSettingsDialog and the link dialog, after the
// libraries below it (the data-access model and the designer). The data page, the query wizard
// and the query designer join this routine when they are built. Counted: only the first
// Initialize registers and only the matching last Finalize takes the registrations out, in the
// same order.
//
// The routine also makes daShowJoinTableDialog the queries' join-dialog function
// (daSetJoinDialogFunction), and takes it back at the last Finalize; without it adding a table
// keeps the joins the query proposes without asking.
#pragma once

void InitializeDataDesignLibrary();
void FinalizeDataDesignLibrary();
