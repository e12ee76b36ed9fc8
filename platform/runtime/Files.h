// File and folder routines of the class library: existence, creation, removal, renaming,
// copying, ages and sizes, the current folder, folder listing with masks and temporary
// files. Every name goes through ResolvePath, so stored Windows-style names work.
#pragma once

#include <memory>

#include "platform/runtime/Types.h"

constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;  // names starting with '.'
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faAnyFile = 0x3F;

bool FileExists(const String& fileName);  // a file, not a folder
bool DirectoryExists(const String& directory);
// Creates the folder and every missing parent; EInOutError "Unable to create directory" for "".
bool ForceDirectories(const String& directory);
bool CreateDir(const String& directory);
bool RemoveDir(const String& directory);
bool DeleteFile(const String& fileName);
// Refuses to replace an existing file, as on Windows.
bool RenameFile(const String& oldName, const String& newName);
bool CopyFile(const String& existingName, const String& newName, bool failIfExists);

// The modification time as a packed DOS date and time (local time), -1 when missing.
Integer FileAge(const String& fileName);
// The modification time as a TDateTime; false when the file is missing.
bool FileAge(const String& fileName, TDateTime& fileDateTime);
TDateTime FileDateToDateTime(Integer fileDate);
Integer DateTimeToFileDate(TDateTime dateTime);
// Sets the modification time from a packed DOS date; 0 on success, else the OS error number.
Integer FileSetDate(const String& fileName, Integer age);
// The size in bytes, -1 when missing.
Int64 FileSize(const String& fileName);
// The fa... attributes, -1 when missing. Only faReadOnly can be set (it clears write permission).
Integer FileGetAttr(const String& fileName);
Integer FileSetAttr(const String& fileName, Integer attr);
bool FileIsReadOnly(const String& fileName);
bool FileSetReadOnly(const String& fileName, bool readOnly);

String GetCurrentDir();
bool SetCurrentDir(const String& directory);

namespace detail {
struct FindState;
}

struct TSearchRec {
  Integer Time = 0;  // packed DOS date and time
  Int64 Size = 0;
  Integer Attr = 0;
  String Name;
  Integer ExcludeAttr = 0;
  std::shared_ptr<detail::FindState> FindHandle;
};

// FindFirst/FindNext results: 0 found, else the Windows error codes.
constexpr Integer ERROR_FILE_NOT_FOUND = 2;
constexpr Integer ERROR_PATH_NOT_FOUND = 3;
constexpr Integer ERROR_NO_MORE_FILES = 18;

// Lists the entries of the path's folder whose names match its last component ('*' and '?',
// ignoring case; "*.*" matches names without a dot too). Folders, hidden and system entries
// are listed only when attr asks for them. Entries come in name order, ignoring case.
Integer FindFirst(const String& path, Integer attr, TSearchRec& searchRec);
Integer FindNext(TSearchRec& searchRec);
void FindClose(TSearchRec& searchRec);

// Wildcards '*', '?' and sets ("[a-c]", "[!x]"), ignoring case.
bool MatchesMask(const String& fileName, const String& mask);

// The folder for temporary files ($TMPDIR, else /tmp), with a trailing separator.
String GetTempPath();
// Creates a new empty file in the folder with a name starting with the prefix and returns
// its full name; EInOutError when it cannot be created.
String GetTempFileName(const String& directory, const String& prefix);
