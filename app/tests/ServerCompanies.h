// Sample companies on the test program's private server, for the tests that run one body on a
// folder and on a server: the folder's company, its table password with it, moved onto a fresh
// schema of one database, and the address the start-up form is given for it. The files a test
// reads beside the company (a pay-history file, a workbook) stay in the folder it was built in.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/base/PayrollPasswords.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/engine/tests/ServerStorage.h"

class ServerCompanies {
 public:
  // The folder itself on a folder; on a server, the address of the folder's company moved there.
  std::string On(CompanyStorage storage, const std::string& folder) {
    if (storage == CompanyStorage::Folder) return folder;
    PrivateServer& server = ProgramServer();
    static int schemas = 0;
    if (schemas == 0) server.Sql("postgres", "CREATE DATABASE companies");
    const std::string schema = "company_" + std::to_string(++schemas);
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    options.tablePassword = kPayrollTablePassword;
    CopyFolderToServer(folder, server.Address("companies", schema), options);
    const std::string address = server.PasswordFileAddress("companies", schema);
    folders_[address] = folder;
    return address;
  }

  // Where the files beside a company given by On are: its folder.
  std::string Files(const std::string& company) const {
    const auto it = folders_.find(company);
    return it == folders_.end() ? company : it->second;
  }

 private:
  std::map<std::string, std::string> folders_;
};

// A suite of sample folders whose tests run once on a folder and once on a server: Company gives
// the test's own sample of that name on the test's backend, and where the start-up form finds it.
template <class SampleSuite>
class OnBothStorages : public SampleSuite, public ::testing::WithParamInterface<CompanyStorage> {
 protected:
  std::string Company(const std::string& name) {
    const bool server = this->GetParam() == CompanyStorage::Server;
    return companies.On(this->GetParam(), SampleSuite::folders->WithTables(server ? name + "-server" : name, {}));
  }
  ServerCompanies companies;
};
