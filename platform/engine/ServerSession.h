// A plain session on one schema of a database server, for work on a whole company (moving one
// between a folder and a server): the address read and checked as a connection's is, the schema
// named but not yet required to exist or to hold a company.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

struct ServerSession {
  struct Finish {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  using Conn = std::unique_ptr<PGconn, Finish>;
  Conn conn;
  std::string schema;  // a plain lower-case identifier, checked
};

// Throws a clear engine error naming the address, server, database or user that is wrong.
ServerSession OpenServerSession(const std::string& address, const std::string& user, const std::string& password,
                                const std::string& application);
