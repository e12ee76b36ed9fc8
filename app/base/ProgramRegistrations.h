// Each file's share of the program's start-up: what it registers for the streams (its forms'
// and data modules' classes and layouts, and what their layouts carry) and the reverse, which
// takes back the file's own classes and layouts only: a control class a layout holds belongs to
// the library that defines it. Only ProgramStartup.cpp calls these, in file order; programs and
// tests call StartPayrollProgram.
#pragma once

// DataGL1.cpp
void RegisterDataGL1();
void UnregisterDataGL1();

// DataModule1.cpp (with the database layer's login dialog and busy cursor)
void RegisterDataModule1();
void UnregisterDataModule1();

// DataViewPreview.cpp: the program's form for a data view's preview.
void RegisterDataViewPreview();
void UnregisterDataViewPreview();

// FormBatch.cpp
void RegisterFormBatch();
void UnregisterFormBatch();

// FormGLexcel2.cpp (with the spreadsheet component's classes)
void RegisterFormGLexcel2();
void UnregisterFormGLexcel2();

// FormImport.cpp: the import form and its log form.
void RegisterFormIMPORT();
void UnregisterFormIMPORT();

// FormMsg.cpp
void RegisterFormMsg();
void UnregisterFormMsg();

// FormReadFile.cpp
void RegisterFormReadFile();
void UnregisterFormReadFile();

// FormRef.cpp
void RegisterFormRef();
void UnregisterFormRef();

// FormSH.cpp
void RegisterFormSH();
void UnregisterFormSH();

// FormViewer.cpp
void RegisterFormViewer();
void UnregisterFormViewer();

// JournalScripts.cpp: ExtractPeriod for the scripting language, reading the open journal
// dialog's run.
void RegisterJournalScripts();
void UnregisterJournalScripts();

// QRJNDia.cpp: the journal dialog, the report writer's print flow, print, cancel and no-data
// dialogs (so Print in the preview asks for printer, pages and copies), export devices and text
// search that its reports use.
void RegisterQRJNDia();
void UnregisterQRJNDia();
