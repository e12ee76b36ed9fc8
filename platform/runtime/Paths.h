// File names: the one resolver that turns the system's stored paths (backslashes, drive
// letters, UNC roots, any letter case) into Linux paths, the per-user configuration folder,
// the program's own folder, and the class library's path-string helpers.
//
// Path strings are Windows-1252 like all our text; ResolvePath returns the UTF-8 name the
// operating system wants. Both '/' and '\' separate components everywhere.
#pragma once

#include "platform/runtime/Types.h"

// The separator the helpers add to a text that has none yet. Texts that already use '\'
// keep it (IncludeTrailingPathDelimiter appends the separator the text uses).
constexpr char PathDelim = '/';
constexpr char DriveDelim = ':';
constexpr char PathSep = ':';

// ---- path-string helpers (pure text, no disk access) ----

// 1-based, as the class library counts: true when s[index] is '/' or '\'.
bool IsPathDelimiter(const String& s, int index);
String IncludeTrailingPathDelimiter(const String& s);
String IncludeTrailingBackslash(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingBackslash(const String& s);
// Up to and including the last separator or drive colon.
String ExtractFilePath(const String& fileName);
// Like ExtractFilePath without the trailing separator, except for a root ("C:\", "/").
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
// From the last '.' of the name part, dot included; empty when the name has none.
String ExtractFileExt(const String& fileName);
String ChangeFileExt(const String& fileName, const String& extension);
// "C:" for drive paths, "\\server\share" for UNC paths, empty otherwise.
String ExtractFileDrive(const String& fileName);
// An absolute name with "." and ".." folded; relative names start at the current folder.
String ExpandFileName(const String& fileName);

// ---- folders ----

// $XDG_CONFIG_HOME/kovar, else ~/.config/kovar; created when missing. No trailing separator.
String ConfigFolder();
// What the system calls the Windows directory: the configuration folder.
String WindowsFolder();
// Where the device files (LPT1.prn, ...) are written: ConfigFolder()/devices.
String DevicesFolder();
// The drive map read by ResolvePath: ConfigFolder()/drives.ini.
String DriveMapFile();
// The folder of the running program, with a trailing '/'.
String ProgramFolder();
// 0: the program's full file name; 1..ParamCount(): the command-line arguments.
String ParamStr(int index);
int ParamCount();

// ---- the resolver ----

// A Linux path for operating-system calls:
//  - "C:\..." goes to the folder that key "C" of section [Drives] in drives.ini names;
//    an unmapped drive goes to ConfigFolder()/drive_c (one folder per letter, lower case).
//  - "\\server\share\..." goes to the folder that key "\\server\share" of [Drives] names;
//    an unmapped share goes to ConfigFolder()/unc/server/share.
//  - "/..." and "\..." are absolute Linux paths; other names are relative to the current folder.
//  - each component that does not exist as written is matched ignoring case against the
//    folder's entries, so "PAY.ADT" finds "pay.adt"; components not found stay as written
//    (a file about to be created).
// Drive-map values are Linux folders; "~/" means the home folder and a relative value is
// taken from the configuration folder.
String ResolvePath(const String& path);

// The name of a file written beside `fileName` and renamed over it when whole: `fileName` with
// `suffix` added, its name cut short (between characters) where the two would pass the folder's
// longest name, so any name the file system takes can be written that way.
String PassingFileName(const String& fileName, const String& suffix);

namespace detail {

// Windows-1252 text to the UTF-8 the file system holds, and back ('?' for what 1252 lacks).
String FileNameToOs(const String& name);
String FileNameFromOs(const String& name);

}  // namespace detail
