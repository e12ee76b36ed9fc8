// A database server of the test's own: made with initdb in a temporary folder, listening on a Unix
// socket in that folder only, stopped and removed when the object ends. No test reaches a server
// it did not start. The server's programs do not run as root: a test run as root runs them as
// "nobody", which then owns the folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class PrivateServer {
 public:
  static constexpr const char* kUser = "kovar";
  static constexpr const char* kPassword = "clerk-test-password";

  PrivateServer();  // started, or throws std::runtime_error with the server's log
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& SocketFolder() const { return folder_; }
  // The address of a schema of a database, with the server's user; its password is given apart.
  std::string Address(const std::string& database, const std::string& schema) const;
  // The same with the server's password file named in it, for a caller that sends no password of
  // its own (a dataset's connection); no password shows in the text.
  std::string PasswordFileAddress(const std::string& database, const std::string& schema) const;
  // Runs SQL text as the server's user on a database; throws with the server's message.
  void Sql(const std::string& database, const std::string& sql) const;
  // The first column of a query's rows, joined by ",".
  std::string Answer(const std::string& database, const std::string& sql) const;
  // Stopped and started again, every session ended (pg_ctl restart, its "fast" mode).
  void Restart() const;

 private:
  std::string Options() const;
  void Run(const std::string& what, const std::vector<std::string>& arguments) const;

  std::string folder_;
  std::string data_;
  bool started_ = false;
  pid_t owner_ = 0;  // a forked child that ends does not stop its parent's server
};

// The test program's one server, started at its first use and stopped as the program ends.
PrivateServer& ProgramServer();
