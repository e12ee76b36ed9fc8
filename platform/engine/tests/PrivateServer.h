// A database server of the test's own: made with initdb in a temporary folder, listening on a Unix
// socket in that folder only, stopped and removed when the object ends. No test reaches a server
// it did not start. The server's programs do not run as root: a test run as root runs them as
// "nobody", which then owns the folder.
#pragma once

#include <string>
#include <vector>

class PrivateServer {
 public:
  static constexpr const char* kUser = "kovar";
  static constexpr const char* kPassword = "clerk-test-password";

  PrivateServer();  // started, or throws std::runtime_error with the server's log
  // The one server of the test program that tests share: started at its first use, stopped as
  // the program ends.
  static PrivateServer& Shared();
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& SocketFolder() const { return folder_; }
  // The address of a schema of a database, with the server's user; its password is given apart.
  std::string Address(const std::string& database, const std::string& schema) const;
  // Runs SQL text as the server's user on a database; throws with the server's message.
  void Sql(const std::string& database, const std::string& sql) const;
  // The first column of a query's rows, joined by ",".
  std::string Answer(const std::string& database, const std::string& sql) const;

 private:
  void Run(const std::string& what, const std::vector<std::string>& arguments) const;

  std::string folder_;
  std::string data_;
  bool started_ = false;
};
