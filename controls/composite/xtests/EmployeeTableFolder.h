// The employee table folder (EMP, see TableFixture) for the real-input programs, which make and
// remove it around each case themselves.
#pragma once

#include <string>

#include "platform/dbtables/tests/TableFixture.h"

class TEmployeeTableFolder : public TableFixture {
 public:
  void TestBody() override {}
  void Make() {
    TableFixture::SetUp();
    CreateEmployees();
  }
  void Remove() { TableFixture::TearDown(); }
  const std::string& Folder() const { return folder; }
};
