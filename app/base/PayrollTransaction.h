// The payroll connection's owned transaction: a posting pass's GLCOST writes, a read-file load
// and an import each run in one.
#pragma once

#include <exception>

#include "adsdb/AdsConnection.h"
#include "app/base/DataModule1.h"

// The writes of one pass (or one load, one import) in one engine transaction: each row posted
// alone is a locked write of its own. The pass's cursor and single-table statements see its
// uncommitted rows; a statement joining GLCOST with other tables cannot run inside it, so such a
// pass starts after the commit.
// A pass that stops (left by an exception) takes back what it wrote: a stopped run leaves no
// part of a journal behind. A pass that ends normally commits.
// Begun while one is open already (a trial check holds one for its whole click), it does nothing:
// the passes' writes then commit with the outer one.
// Commit and Rollback give the transaction up before they call the engine: a commit that fails
// has taken the transaction back itself, and nothing rolls back again.
class TPayrollTransaction {
 public:
  TPayrollTransaction() {
    TAdsConnection* connection = DataModule1->AdsConnection1;
    if (connection->GetTransactionActive()) return;
    connection->BeginTransaction();
    connection_ = connection;
    exceptionsAtStart_ = std::uncaught_exceptions();
  }
  TPayrollTransaction(const TPayrollTransaction&) = delete;
  TPayrollTransaction& operator=(const TPayrollTransaction&) = delete;
  ~TPayrollTransaction() {
    if (!connection_) return;
    try {
      if (std::uncaught_exceptions() > exceptionsAtStart_) connection_->Rollback();
      else connection_->Commit();
    } catch (...) {
      try {
        connection_->Rollback();
      } catch (...) {
      }
    }
  }
  void Rollback() {
    if (!connection_) return;
    TAdsConnection* connection = connection_;
    connection_ = nullptr;
    connection->Rollback();
  }
  void Commit() {
    if (!connection_) return;
    TAdsConnection* connection = connection_;
    connection_ = nullptr;
    connection->Commit();
  }

 private:
  TAdsConnection* connection_ = nullptr;
  int exceptionsAtStart_ = 0;
};
