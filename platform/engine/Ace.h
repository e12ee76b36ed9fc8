// The database client engine's call interface: tables, records, indexes and filters over SQLite.
// Every function answers 0 (AE_SUCCESS) or an error code; AdsGetLastError then gives the code and
// its text for this thread. Text outputs take the buffer capacity in *len (room for the zero
// included) and give back the text length; binary outputs give back the bytes written. A buffer
// that is too small answers AE_INSUFFICIENT_BUFFER with the needed length in *len.
#pragma once

#include <cstdint>
#include <string>

using ADSHANDLE = std::uint32_t;
using UNSIGNED8 = std::uint8_t;
using UNSIGNED16 = std::uint16_t;
using UNSIGNED32 = std::uint32_t;
using SIGNED16 = std::int16_t;
using SIGNED32 = std::int32_t;

// A field given by name, or by its 1-based number.
struct AdsFieldRef {
  const char* name = nullptr;
  UNSIGNED32 number = 0;
  AdsFieldRef(const char* fieldName) : name(fieldName) {}
  AdsFieldRef(const std::string& fieldName) : name(fieldName.c_str()) {}
  AdsFieldRef(int fieldNumber) : number(static_cast<UNSIGNED32>(fieldNumber)) {}
  AdsFieldRef(UNSIGNED32 fieldNumber) : number(fieldNumber) {}
  AdsFieldRef(UNSIGNED16 fieldNumber) : number(fieldNumber) {}
};

// Result codes.
constexpr UNSIGNED32 AE_SUCCESS = 0;
constexpr UNSIGNED32 AE_INSUFFICIENT_BUFFER = 5005;
constexpr UNSIGNED32 AE_NOT_SUPPORTED_FOR_INDEX = 5017;
constexpr UNSIGNED32 AE_INVALID_RECORD_NUMBER = 5022;
constexpr UNSIGNED32 AE_INVALID_CONNECTION_HANDLE = 5024;
constexpr UNSIGNED32 AE_NO_FILTER = 5037;
constexpr UNSIGNED32 AE_NO_SCOPE = 5038;
constexpr UNSIGNED32 AE_NO_POSITION = 5041;
constexpr UNSIGNED32 AE_NO_TABLE_FOUND = 5059;
constexpr UNSIGNED32 AE_STATIC_CURSOR = 5064;
constexpr UNSIGNED32 AE_NO_CURRENT_RECORD = 5068;
constexpr UNSIGNED32 AE_INVALID_HANDLE = 5106;
constexpr UNSIGNED32 AE_NO_ROW_COUNT = 5117;
constexpr UNSIGNED32 AE_TABLE_NOT_IN_DICTIONARY = 5132;
constexpr UNSIGNED32 AE_NO_MORE_DICTIONARY_OBJECTS = 5137;
constexpr UNSIGNED32 AE_DICTIONARY_PROPERTY_NOT_SET = 5138;
constexpr UNSIGNED32 AE_COLUMN_VALUE = 5147;
constexpr UNSIGNED32 AE_COLUMN_NOT_FOUND = 5148;
constexpr UNSIGNED32 AE_COLUMN_TYPE = 5149;
// The engine's own block.
constexpr UNSIGNED32 AE_PATH_NOT_FOUND = 6101;
constexpr UNSIGNED32 AE_TABLE_NOT_FOUND = 6102;
constexpr UNSIGNED32 AE_NOT_ENGINE_TABLE = 6103;
constexpr UNSIGNED32 AE_TABLE_IN_USE = 6104;
constexpr UNSIGNED32 AE_RECORD_LOCKED = 6105;
constexpr UNSIGNED32 AE_DUPLICATE_KEY = 6106;
constexpr UNSIGNED32 AE_PASSWORD_REQUIRED = 6107;
constexpr UNSIGNED32 AE_WRONG_PASSWORD = 6108;
constexpr UNSIGNED32 AE_EXCLUSIVE_REQUIRED = 6109;
constexpr UNSIGNED32 AE_NOT_SUPPORTED = 6110;
constexpr UNSIGNED32 AE_TRANSACTION = 6111;
constexpr UNSIGNED32 AE_EXPRESSION = 6112;
constexpr UNSIGNED32 AE_INVALID_ARGUMENT = 6113;
constexpr UNSIGNED32 AE_KEY_TOO_LONG = 6114;
constexpr UNSIGNED32 AE_STORAGE = 6115;
constexpr UNSIGNED32 AE_INDEX_NOT_FOUND = 6116;
constexpr UNSIGNED32 AE_TABLE_EXISTS = 6117;
constexpr UNSIGNED32 AE_READ_ONLY = 6118;
constexpr UNSIGNED32 AE_LOGIN_FAILED = 6119;
constexpr UNSIGNED32 AE_NOT_A_DICTIONARY = 6120;
constexpr UNSIGNED32 AE_INDEX_FILE_NOT_FOUND = 6121;
constexpr UNSIGNED32 AE_NOT_INDEX_FILE = 6122;
constexpr UNSIGNED32 AE_INDEX_ALREADY_OPEN = 6123;
constexpr UNSIGNED32 AE_ACCESS_DENIED = 6124;
constexpr UNSIGNED32 AE_TABLE_LOCKED = 6125;
constexpr UNSIGNED32 AE_TABLE_DAMAGED = 6126;
constexpr UNSIGNED32 AE_SQL_ERROR = 7200;

// Field types.
constexpr UNSIGNED16 ADS_LOGICAL = 1;
constexpr UNSIGNED16 ADS_NUMERIC = 2;
constexpr UNSIGNED16 ADS_DATE = 3;
constexpr UNSIGNED16 ADS_STRING = 4;
constexpr UNSIGNED16 ADS_MEMO = 5;
constexpr UNSIGNED16 ADS_BINARY = 6;
constexpr UNSIGNED16 ADS_IMAGE = 7;
constexpr UNSIGNED16 ADS_VARCHAR = 8;
constexpr UNSIGNED16 ADS_COMPACTDATE = 9;
constexpr UNSIGNED16 ADS_DOUBLE = 10;
constexpr UNSIGNED16 ADS_INTEGER = 11;
constexpr UNSIGNED16 ADS_SHORTINT = 12;
constexpr UNSIGNED16 ADS_TIME = 13;
constexpr UNSIGNED16 ADS_TIMESTAMP = 14;
constexpr UNSIGNED16 ADS_AUTOINC = 15;
constexpr UNSIGNED16 ADS_RAW = 16;
constexpr UNSIGNED16 ADS_CURDOUBLE = 17;

// Handle kinds answered by AdsGetHandleType.
constexpr UNSIGNED16 ADS_CONNECTION = 1;
constexpr UNSIGNED16 ADS_TABLE = 2;
constexpr UNSIGNED16 ADS_INDEX_ORDER = 3;
constexpr UNSIGNED16 ADS_STATEMENT = 4;
constexpr UNSIGNED16 ADS_CURSOR = 5;
constexpr UNSIGNED16 ADS_FIND_HANDLE = 6;

// Options and selectors.
constexpr UNSIGNED16 ADS_LOCAL_SERVER = 1;
constexpr UNSIGNED16 ADS_REMOTE_SERVER = 2;
constexpr UNSIGNED16 ADS_AIS_SERVER = 4;
constexpr UNSIGNED16 ADS_NTX = 1;
constexpr UNSIGNED16 ADS_CDX = 2;
constexpr UNSIGNED16 ADS_ADT = 3;
constexpr UNSIGNED16 ADS_ANSI = 1;
constexpr UNSIGNED16 ADS_OEM = 2;
constexpr UNSIGNED32 ADS_EXCLUSIVE = 1;
constexpr UNSIGNED32 ADS_READONLY = 2;
constexpr UNSIGNED16 ADS_RESPECTFILTERS = 1;
constexpr UNSIGNED16 ADS_IGNOREFILTERS = 2;
constexpr UNSIGNED16 ADS_RESPECTSCOPES = 3;
constexpr UNSIGNED16 ADS_REFRESHCOUNT = 4;
constexpr UNSIGNED16 ADS_TOP = 1;
constexpr UNSIGNED16 ADS_BOTTOM = 2;
constexpr UNSIGNED16 ADS_RAWKEY = 1;
constexpr UNSIGNED16 ADS_STRINGKEY = 2;
constexpr UNSIGNED16 ADS_SOFTSEEK = 1;
constexpr UNSIGNED16 ADS_HARDSEEK = 2;
constexpr UNSIGNED16 ADS_IGNORE_NOTHING = 2;
constexpr UNSIGNED16 ADS_RESOLVE_IMMEDIATE = 1;
constexpr UNSIGNED16 ADS_RESOLVE_DYNAMIC = 2;
constexpr UNSIGNED32 ADS_MAX_KEY_LENGTH = 256;
constexpr UNSIGNED32 ADS_MAX_RECORD_LENGTH = 32000;
constexpr UNSIGNED16 ADS_MAX_FIELD_NAME = 128;
constexpr UNSIGNED16 ADS_MAX_INDEXES = 50;

// Errors and process-wide settings.
UNSIGNED32 AdsGetLastError(UNSIGNED32* code, char* text, UNSIGNED16* len);
UNSIGNED32 AdsGetErrorString(UNSIGNED32 code, char* text, UNSIGNED16* len);
UNSIGNED32 AdsSetDateFormat(const char* format);
UNSIGNED32 AdsGetDateFormat(char* format, UNSIGNED16* len);
UNSIGNED32 AdsSetDecimals(UNSIGNED16 decimals);
UNSIGNED32 AdsGetDecimals(UNSIGNED16* decimals);
UNSIGNED32 AdsShowDeleted(UNSIGNED16 show);
UNSIGNED32 AdsGetDeleted(UNSIGNED16* show);
UNSIGNED32 AdsSetServerType(UNSIGNED16 serverTypes);
UNSIGNED32 AdsCacheOpenTables(UNSIGNED16 count);
UNSIGNED32 AdsCacheOpenCursors(UNSIGNED16 count);
UNSIGNED32 AdsGetNumOpenTables(UNSIGNED16* count);
UNSIGNED32 AdsGetVersion(UNSIGNED32* major, UNSIGNED32* minor, char* letter, char* description, UNSIGNED16* len);
UNSIGNED32 AdsConvertJulianToString(double julian, char* text, UNSIGNED16* len);
UNSIGNED32 AdsConvertStringToJulian(const char* text, UNSIGNED16 len, double* julian);
UNSIGNED32 AdsGetHandleType(ADSHANDLE handle, UNSIGNED16* kind);

// Connections.
UNSIGNED32 AdsConnect(const char* path, ADSHANDLE* connection);
UNSIGNED32 AdsConnect60(const char* path, UNSIGNED16 serverTypes, const char* user, const char* password,
                        UNSIGNED32 options, ADSHANDLE* connection);
// An AdsConnect60 option: every table opens read-only and SQL data changes and structure changes
// are refused with AE_READ_ONLY.
constexpr UNSIGNED32 ADS_READ_ONLY_CONNECTION = 0x00010000;
UNSIGNED32 AdsDisconnect(ADSHANDLE connection);
UNSIGNED32 AdsGetConnectionType(ADSHANDLE connection, UNSIGNED16* type);
UNSIGNED32 AdsGetServerName(ADSHANDLE connection, char* name, UNSIGNED16* len);

// Tables and structure.
UNSIGNED32 AdsOpenTable(ADSHANDLE connection, const char* name, const char* alias, UNSIGNED16 tableType,
                        UNSIGNED16 charType, UNSIGNED16 lockType, UNSIGNED16 rights, UNSIGNED32 options,
                        ADSHANDLE* table);
UNSIGNED32 AdsCloseTable(ADSHANDLE table);
UNSIGNED32 AdsGetTableType(ADSHANDLE table, UNSIGNED16* type);
UNSIGNED32 AdsGetTableOpenOptions(ADSHANDLE table, UNSIGNED32* options);
UNSIGNED32 AdsGetRecordLength(ADSHANDLE table, UNSIGNED32* length);
UNSIGNED32 AdsGetNumFields(ADSHANDLE table, UNSIGNED16* count);
UNSIGNED32 AdsGetFieldName(ADSHANDLE table, UNSIGNED16 number, char* name, UNSIGNED16* len);
UNSIGNED32 AdsGetFieldType(ADSHANDLE table, AdsFieldRef field, UNSIGNED16* type);
UNSIGNED32 AdsGetFieldLength(ADSHANDLE table, AdsFieldRef field, UNSIGNED32* length);
UNSIGNED32 AdsGetFieldOffset(ADSHANDLE table, AdsFieldRef field, UNSIGNED32* offset);
UNSIGNED32 AdsGetFieldDecimals(ADSHANDLE table, AdsFieldRef field, UNSIGNED16* decimals);
UNSIGNED32 AdsGetNullRecord(ADSHANDLE table, UNSIGNED8* buffer, UNSIGNED32 len);
UNSIGNED32 AdsClearRecordBuffer(ADSHANDLE table, UNSIGNED8* buffer, UNSIGNED32 len);
// Encryption. An encrypted table opens with its structure readable and no rows (the cursor at
// both ends) until AdsEnableEncryption gives the password; a wrong one is AE_WRONG_PASSWORD and
// shows nothing. On a plain table AdsEnableEncryption only keeps the password, which
// AdsEncryptTable then uses; encrypting and decrypting need the table opened exclusively.
UNSIGNED32 AdsEnableEncryption(ADSHANDLE table, const char* password);
UNSIGNED32 AdsDisableEncryption(ADSHANDLE table);
UNSIGNED32 AdsIsTableEncrypted(ADSHANDLE table, UNSIGNED16* encrypted);
UNSIGNED32 AdsEncryptTable(ADSHANDLE table);
UNSIGNED32 AdsDecryptTable(ADSHANDLE table);
UNSIGNED32 AdsExpressionLongToShort(ADSHANDLE table, const char* in, char* out, UNSIGNED16* len);
UNSIGNED32 AdsExpressionShortToLong(ADSHANDLE table, const char* in, char* out, UNSIGNED16* len);
UNSIGNED32 AdsZapTable(ADSHANDLE table);
UNSIGNED32 AdsPackTable(ADSHANDLE table);

// Indexes.
UNSIGNED32 AdsGetAllIndexes(ADSHANDLE table, ADSHANDLE* indexes, UNSIGNED16* count);
UNSIGNED32 AdsGetIndexHandle(ADSHANDLE table, const char* name, ADSHANDLE* index);
UNSIGNED32 AdsGetIndexName(ADSHANDLE index, char* name, UNSIGNED16* len);
UNSIGNED32 AdsGetIndexExpr(ADSHANDLE index, char* expression, UNSIGNED16* len);
UNSIGNED32 AdsGetIndexFilename(ADSHANDLE index, UNSIGNED16 option, char* name, UNSIGNED16* len);
// Index files (default extension ".adi", names relative to the table's folder) hold tags that a
// cursor opens beside the table's own indexes. AdsOpenIndex gives the handles of the file's tags
// (*count in: room, out: handles written); AdsCloseIndex closes the whole file the tag is in; a
// tag of the table's own indexes cannot be closed. AdsCreateIndex adds a tag to a file (made
// when missing) and leaves the file open on the cursor; the expression is field names joined
// by ';', ',' or '+'; conditions are not supported. The file name options: 1 base name,
// 2 name with extension, 3 full path.
constexpr UNSIGNED32 ADS_UNIQUE = 0x01;
constexpr UNSIGNED32 ADS_DESCENDING = 0x08;
constexpr UNSIGNED16 ADS_BASENAME = 1;
constexpr UNSIGNED16 ADS_BASENAMEANDEXT = 2;
constexpr UNSIGNED16 ADS_FULLPATHNAME = 3;
UNSIGNED32 AdsCreateIndex(ADSHANDLE table, const char* fileName, const char* tag, const char* expression,
                          const char* condition, const char* whileCondition, UNSIGNED32 options, ADSHANDLE* index);
UNSIGNED32 AdsOpenIndex(ADSHANDLE table, const char* path, ADSHANDLE* indexes, UNSIGNED16* count);
UNSIGNED32 AdsCloseIndex(ADSHANDLE index);
UNSIGNED32 AdsGetNumSegments(ADSHANDLE index, UNSIGNED16* count);
UNSIGNED32 AdsGetSegmentFieldname(ADSHANDLE index, UNSIGNED16 segment, char* name, UNSIGNED16* len);
UNSIGNED32 AdsIsIndexDescending(ADSHANDLE index, UNSIGNED16* descending);
UNSIGNED32 AdsIsIndexUnique(ADSHANDLE index, UNSIGNED16* unique);
UNSIGNED32 AdsIsIndexCustom(ADSHANDLE index, UNSIGNED16* custom);
UNSIGNED32 AdsGetIndexFlags(ADSHANDLE index, UNSIGNED32* flags);
UNSIGNED32 AdsGetIndexCondition(ADSHANDLE index, char* condition, UNSIGNED16* len);
UNSIGNED32 AdsGetIndexPageSize(ADSHANDLE index, UNSIGNED32* size);
UNSIGNED32 AdsGetKeyLength(ADSHANDLE index, UNSIGNED16* length);
UNSIGNED32 AdsGetBookmarkLength(ADSHANDLE handle, UNSIGNED32* length);

// Navigation and position; the handle is the table (its physical order) or one of its indexes.
UNSIGNED32 AdsGotoTop(ADSHANDLE handle);
UNSIGNED32 AdsGotoBottom(ADSHANDLE handle);
UNSIGNED32 AdsSkip(ADSHANDLE handle, SIGNED32 rows);
UNSIGNED32 AdsAtEOF(ADSHANDLE handle, UNSIGNED16* eof);
UNSIGNED32 AdsAtBOF(ADSHANDLE handle, UNSIGNED16* bof);
UNSIGNED32 AdsGotoRecord(ADSHANDLE handle, UNSIGNED32 recordNumber);
UNSIGNED32 AdsGetRecordNum(ADSHANDLE handle, UNSIGNED16 option, UNSIGNED32* recordNumber);
UNSIGNED32 AdsGetRecordCount(ADSHANDLE handle, UNSIGNED16 option, UNSIGNED32* count);
UNSIGNED32 AdsIsRecordVisible(ADSHANDLE handle, UNSIGNED16* visible);
UNSIGNED32 AdsIsRecordDeleted(ADSHANDLE handle, UNSIGNED16* deleted);
UNSIGNED32 AdsGetRecord(ADSHANDLE handle, UNSIGNED8* buffer, UNSIGNED32* len);
UNSIGNED32 AdsRefreshRecord(ADSHANDLE handle);
UNSIGNED32 AdsGetBookmark(ADSHANDLE handle, ADSHANDLE* bookmark);
UNSIGNED32 AdsGetBookmark60(ADSHANDLE handle, UNSIGNED8* bookmark, UNSIGNED32* len);
UNSIGNED32 AdsGotoBookmark(ADSHANDLE handle, ADSHANDLE bookmark);
UNSIGNED32 AdsGotoBookmark60(ADSHANDLE handle, const UNSIGNED8* bookmark);
UNSIGNED32 AdsCompareBookmarks(ADSHANDLE handle, ADSHANDLE first, ADSHANDLE second, SIGNED32* result);
UNSIGNED32 AdsGetRelKeyPos(ADSHANDLE index, double* position);
// The engine's own: a figure that changes whenever the engine changes the table's file, through
// any handle of this process or of another one on this machine (writes, commits, rollbacks). A
// reader that keeps values it read may keep them while the figure stays the same.
// AE_NOT_SUPPORTED when other processes' changes cannot be followed (the folder's lock file was
// deleted or replaced since this process mapped it, or could not be mapped): nothing may be kept.
UNSIGNED32 EngineGetWriteStamp(ADSHANDLE handle, std::uint64_t* stamp);
UNSIGNED32 AdsSetRelKeyPos(ADSHANDLE index, double position);

// Raw keys, seeks and scopes.
UNSIGNED32 AdsInitRawKey(ADSHANDLE index);
UNSIGNED32 AdsBuildRawKey(ADSHANDLE index, UNSIGNED8* key, UNSIGNED16* len);
UNSIGNED32 AdsSeek(ADSHANDLE index, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType,
                   UNSIGNED16 seekType, UNSIGNED16* found);
UNSIGNED32 AdsSetScope(ADSHANDLE index, UNSIGNED16 which, const UNSIGNED8* key, UNSIGNED16 len,
                       UNSIGNED16 keyType);
UNSIGNED32 AdsGetScope(ADSHANDLE index, UNSIGNED16 which, UNSIGNED8* key, UNSIGNED16* len);
UNSIGNED32 AdsClearScope(ADSHANDLE index, UNSIGNED16 which);
UNSIGNED32 AdsClearAllScopes(ADSHANDLE table);

// Filters.
UNSIGNED32 AdsSetFilter(ADSHANDLE table, const char* expression);
UNSIGNED32 AdsGetFilter(ADSHANDLE table, char* expression, UNSIGNED16* len);
UNSIGNED32 AdsClearFilter(ADSHANDLE table);
UNSIGNED32 AdsSetAOF(ADSHANDLE table, const char* expression, UNSIGNED16 resolve);
UNSIGNED32 AdsGetAOF(ADSHANDLE table, char* expression, UNSIGNED16* len);
UNSIGNED32 AdsClearAOF(ADSHANDLE table);
UNSIGNED32 AdsSetExact22(ADSHANDLE table, UNSIGNED16 exact);
UNSIGNED32 AdsGetExact22(ADSHANDLE table, UNSIGNED16* exact);

// Field values and editing. While a raw key is being built on an index handle, AdsSetField and
// AdsSetFieldRaw set that key's segments instead of the record.
UNSIGNED32 AdsGetField(ADSHANDLE handle, AdsFieldRef field, UNSIGNED8* buffer, UNSIGNED32* len, UNSIGNED16 option);
UNSIGNED32 AdsGetMemoLength(ADSHANDLE handle, AdsFieldRef field, UNSIGNED32* length);
UNSIGNED32 AdsGetBinaryLength(ADSHANDLE handle, AdsFieldRef field, UNSIGNED32* length);
UNSIGNED32 AdsGetMemoDataType(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16* type);
UNSIGNED32 AdsIsEmpty(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16* empty);
UNSIGNED32 AdsSetField(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len);
UNSIGNED32 AdsSetFieldRaw(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len);
UNSIGNED32 AdsSetEmpty(ADSHANDLE handle, AdsFieldRef field);
// Every field of the current record at once from a whole record image (as AdsGetRecord gives it),
// each as AdsSetFieldRaw sets it; memos, blobs and autoincrement fields keep their values.
UNSIGNED32 AdsSetRecord(ADSHANDLE handle, const UNSIGNED8* image, UNSIGNED32 len);
UNSIGNED32 AdsAppendRecord(ADSHANDLE handle);
UNSIGNED32 AdsWriteRecord(ADSHANDLE handle);
UNSIGNED32 AdsDeleteRecord(ADSHANDLE handle);
UNSIGNED32 AdsCancelUpdate(ADSHANDLE handle);
UNSIGNED32 AdsLockRecord(ADSHANDLE handle, UNSIGNED32 recordNumber);
UNSIGNED32 AdsUnlockRecord(ADSHANDLE handle, UNSIGNED32 recordNumber);
// The table lock keeps a table's rows to the handle that holds it, until it unlocks or closes
// (or its process ends): another process can neither lock the table (AE_TABLE_LOCKED) nor lock,
// change or delete its records (AE_RECORD_LOCKED) nor append through a table handle
// (AE_TABLE_LOCKED); another handle of this process cannot lock the table, but may still change
// its rows. Locking again through the holding handle does nothing.
UNSIGNED32 AdsLockTable(ADSHANDLE handle);
UNSIGNED32 AdsUnlockTable(ADSHANDLE handle);
UNSIGNED32 AdsGetLastAutoinc(ADSHANDLE handle, UNSIGNED32* value);

// SQL statements. Parameters are set by 1-based position or by name (every occurrence).
UNSIGNED32 AdsCreateSQLStatement(ADSHANDLE connection, ADSHANDLE* statement);
UNSIGNED32 AdsPrepareSQL(ADSHANDLE statement, const char* sql);
UNSIGNED32 AdsExecuteSQL(ADSHANDLE statement, ADSHANDLE* cursor);
UNSIGNED32 AdsExecuteSQLDirect(ADSHANDLE statement, const char* sql, ADSHANDLE* cursor);
UNSIGNED32 AdsCloseSQLStatement(ADSHANDLE statement);
// Ours: the prepared query's cursor with its result columns typed as running it would type them,
// but no row read (0 for a statement that returns no rows, which is not run).
UNSIGNED32 EngineDescribeSQL(ADSHANDLE statement, ADSHANDLE* cursor);
// The parameter names of a statement text, separated by ';'.
UNSIGNED32 AdsGetSQLStmtParams(const char* sql, char* names, UNSIGNED16* len);
UNSIGNED32 AdsStmtSetTableType(ADSHANDLE statement, UNSIGNED16 type);
UNSIGNED32 AdsStmtSetTableReadOnly(ADSHANDLE statement, UNSIGNED16 readOnly);
UNSIGNED32 AdsStmtSetTableLockType(ADSHANDLE statement, UNSIGNED16 lockType);
UNSIGNED32 AdsStmtSetTableCharType(ADSHANDLE statement, UNSIGNED16 charType);
UNSIGNED32 AdsStmtSetTableRights(ADSHANDLE statement, UNSIGNED16 rights);
UNSIGNED32 AdsStmtReadAllColumns(ADSHANDLE statement, UNSIGNED16 readAll);
UNSIGNED32 AdsStmtConstrainUpdates(ADSHANDLE statement, UNSIGNED16 constrain);
UNSIGNED32 AdsStmtSetTablePassword(ADSHANDLE statement, const char* table, const char* password);
UNSIGNED32 AdsStmtEnableEncryption(ADSHANDLE statement, const char* password);
// Typed setters: a statement's parameter, or a field of a cursor.
UNSIGNED32 AdsSetString(ADSHANDLE handle, AdsFieldRef field, const char* text, UNSIGNED32 len);
UNSIGNED32 AdsSetDouble(ADSHANDLE handle, AdsFieldRef field, double value);
UNSIGNED32 AdsSetLogical(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16 value);
UNSIGNED32 AdsSetJulian(ADSHANDLE handle, AdsFieldRef field, SIGNED32 julian);
UNSIGNED32 AdsSetMilliseconds(ADSHANDLE handle, AdsFieldRef field, SIGNED32 milliseconds);
// A date and time as 8 bytes: the Julian day, then the milliseconds after midnight (0 to
// 86399999), each 32-bit little-endian. Day 0 sets the value empty.
UNSIGNED32 AdsSetTimeStampRaw(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len);
UNSIGNED32 AdsSetBinary(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16 type, UNSIGNED32 total, UNSIGNED32 offset,
                        const UNSIGNED8* buffer, UNSIGNED32 len);

// Transactions over every table file the connection writes: one SQLite commit over all of them,
// so a crash or a full disk inside it leaves every file as before or every file as after. Only
// the tables open when the transaction first writes can take part, at most eleven of them (ten
// when the first one written is encrypted).
UNSIGNED32 AdsBeginTransaction(ADSHANDLE connection);
// The cursor's table is written in its connection's transactions, from the next one (or the one
// open, before its first write) on: a transaction holds the table it writes first and ten more of
// the tables open for writing then, these ahead of the others. AE_TRANSACTION when the open
// transaction has written already without it.
UNSIGNED32 EngineWillWriteInTransaction(ADSHANDLE cursor);
UNSIGNED32 AdsCommitTransaction(ADSHANDLE connection);
UNSIGNED32 AdsRollbackTransaction(ADSHANDLE connection);
UNSIGNED32 AdsInTransaction(ADSHANDLE connection, UNSIGNED16* active);

// Data dictionaries (NAME.add): AdsConnect60 with the dictionary file's path, a user and a password.
// Its tables open by their dictionary names, encrypted ones without a password.
constexpr UNSIGNED16 ADS_DD_TABLE_OBJECT = 10;
constexpr UNSIGNED16 ADS_DD_TABLE_DEFAULT_INDEX = 213;
UNSIGNED32 AdsDDFindFirstObject(ADSHANDLE connection, UNSIGNED16 objectType, const char* parent, char* name,
                                UNSIGNED16* len, ADSHANDLE* find);
UNSIGNED32 AdsDDFindNextObject(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 AdsDDFindClose(ADSHANDLE connection, ADSHANDLE find);
UNSIGNED32 AdsDDGetTableProperty(ADSHANDLE connection, const char* table, UNSIGNED16 property, void* value,
                                 UNSIGNED16* len);
// The engine's own calls that make dictionaries (for tools and tests). A new dictionary has one
// user; tables are added by a name and their file, relative to the dictionary's folder. An
// encrypted table's password is checked and kept sealed in the dictionary; its default index is
// taken from the table.
UNSIGNED32 EngineCreateDictionary(const char* path, const char* user, const char* password);
UNSIGNED32 EngineDictionaryAddUser(ADSHANDLE connection, const char* user, const char* password);
UNSIGNED32 EngineDictionaryAddTable(ADSHANDLE connection, const char* name, const char* file, const char* password);

// Table files of the connection's folder matching a mask ("*.adt" when empty); 5059 at the end.
UNSIGNED32 AdsFindFirstTable(ADSHANDLE connection, const char* mask, char* name, UNSIGNED16* len, ADSHANDLE* find);
UNSIGNED32 AdsFindNextTable(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len);
UNSIGNED32 AdsFindClose(ADSHANDLE connection, ADSHANDLE find);
