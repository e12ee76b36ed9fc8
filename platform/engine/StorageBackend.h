// Where a connection's company lives: a folder of table files (the default) or one schema of a
// database server. The call interface asks the connection's backend what differs between the two;
// no type of either shows in Ace.h.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/TablePath.h"

#include <memory>
#include <string>
#include <vector>

class TableRows;
class TableSchema;

class StorageBackend {
 public:
  virtual ~StorageBackend() = default;
  StorageBackend() = default;
  StorageBackend(const StorageBackend&) = delete;
  StorageBackend& operator=(const StorageBackend&) = delete;

  // ADS_LOCAL_SERVER for a folder, ADS_REMOTE_SERVER for a server.
  virtual UNSIGNED16 ConnectionType() const = 0;
  // The machine or server the company is on, as AdsGetServerName answers it.
  virtual std::string ServerName() const = 0;
  // The folder of the company's table files (UTF-8, '/' separators); throws AE_NOT_SUPPORTED
  // where the company has none, so that no call falls back to the working folder.
  virtual const std::string& Folder() const = 0;
  // The company's table file names matching a mask ("*.adt" when empty), sorted.
  virtual std::vector<std::string> TableNames(const std::string& mask) const = 0;
  // The rows of a table the backend keeps itself (a server's), shared by the connection's cursors;
  // null for a folder, whose table files the engine opens itself.
  virtual std::shared_ptr<TableRows> OpenRows(const std::string&) { return nullptr; }
  // Makes a table the backend keeps itself; false for a folder.
  virtual bool CreateTable(const std::string&, const TableSchema&, const std::string&) { return false; }
  // The connection's transaction where the backend keeps it (one server transaction over all its
  // tables); false for a folder, whose transaction is the engine's own.
  enum class Step { Begin, Commit, Rollback };
  virtual bool Transaction(Step) { return false; }
};

// The embedded default: the table files of one folder.
std::unique_ptr<StorageBackend> MakeFolderBackend(std::string folder);
// A schema of a database server, reached by a "postgresql://" address; throws a clear engine
// error naming the server, database or schema that is wrong, having written nothing.
std::unique_ptr<StorageBackend> ConnectServerBackend(const std::string& address, const std::string& user,
                                                     const std::string& password, bool readOnly);
