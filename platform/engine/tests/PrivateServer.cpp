// A private database server for the tests: initdb and pg_ctl run as separate programs, as an
// administrator would run them.
#include "platform/engine/tests/PrivateServer.h"

#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds a throwaway PostgreSQL cluster in a temporary folder, starts it, and removes it with the
// object. Each server program goes through one fork-and-wait helper that turns a failure into an
// exception carrying the program's output and the server's log. SQL takes another path: a fresh
// libpq connection through the socket in the same folder.
const std::string kBin = KOVAR_PG_BINDIR;

// A file that is not there reads as empty, so an error text can be put together whichever logs
// exist.
std::string LogOf(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};

}  // namespace

PrivateServer::PrivateServer() : owner_(getpid()) {
  char pattern[] = "/tmp/kovar-server-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("No temporary folder for the server.");
  folder_ = pattern;
  data_ = folder_ + "/data";
  std::ofstream(folder_ + "/password") << kPassword << "\n";
  // libpq reads a password file only when no one else may.
  std::ofstream(folder_ + "/pgpass") << "*:*:*:" << kUser << ":" << kPassword << "\n";
  std::filesystem::permissions(folder_ + "/pgpass", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("The server cannot run as root, and there is no user \"nobody\".");
    // The empty name is the folder itself, where initdb must make the data folder. The pgpass file
    // stays with the test's own user, who reads it through libpq.
    for (const char* file : {"", "/password"})
      if (chown((folder_ + file).c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        throw std::runtime_error("The server's folder cannot be given to \"nobody\".");
  }
  // With scram-sha-256 for every connection, even one over the local socket must give the
  // password.
  Run("initdb", {kBin + "/initdb", "-D", data_, "-U", kUser, "-A", "scram-sha-256", "--pwfile=" + folder_ + "/password",
                 "--no-locale", "-E", "UTF8", "-N", "--no-instructions"});
  // -w waits until the server accepts connections, so a finished constructor means a usable
  // server.
  Run("pg_ctl", {kBin + "/pg_ctl", "-D", data_, "-l", folder_ + "/log", "-w", "-s", "-o", Options(), "start"});
  started_ = true;
}

// Start and restart share these, so a restarted server has its socket in the same folder. An empty
// listen_addresses turns TCP off, and lc_messages=C keeps the messages in English whatever the
// machine's language.
std::string PrivateServer::Options() const {
  return "-c listen_addresses='' -k " + folder_ + " -c lc_messages=C -c fsync=off";
}

void PrivateServer::Restart() const {
  Run("pg_ctl", {kBin + "/pg_ctl", "-D", data_, "-l", folder_ + "/log", "-m", "fast", "-w", "-s", "-o", Options(), "restart"});
}

PrivateServer::~PrivateServer() {
  if (getpid() != owner_) return;
  // An exception must not leave a destructor; if the stop fails, the folder is still removed.
  try {
    if (started_) Run("pg_ctl", {kBin + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "-s", "stop"});
  } catch (const std::exception&) {
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void PrivateServer::Run(const std::string& what, const std::vector<std::string>& arguments) const {
  std::vector<std::string> all;
  if (geteuid() == 0) all = {"runuser", "-u", "nobody", "--"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // The pointers lead into the strings of all, so that vector must be complete before they are
  // taken and must outlive the exec.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string output = folder_ + "/" + what + ".out";
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed for " + what + ".");
  if (child == 0) {
    FILE* out = std::fopen(output.c_str(), "w");
    if (out != nullptr) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    // The folder is one the program's user may enter, even when that is "nobody"; the test's
    // current folder may not be.
    if (chdir(folder_.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    // _exit leaves the parent's static objects and exit handlers alone in the child.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(what + " failed: " + LogOf(output) + LogOf(folder_ + "/log"));
}

std::string PrivateServer::Address(const std::string& database, const std::string& schema) const {
  return "postgresql:///" + database + "?host=" + folder_ + "&user=" + kUser + "&schema=" + schema;
}

std::string PrivateServer::PasswordFileAddress(const std::string& database, const std::string& schema) const {
  return Address(database, schema) + "&passfile=" + folder_ + "/pgpass";
}

// Each call has its own session, so a SET or a temporary table does not last to the next. Rows 1
// and 2 give "1,2", a NULL adds an empty text, and a command without rows gives "".
std::string PrivateServer::Answer(const std::string& database, const std::string& sql) const {
  const char* keys[] = {"host", "dbname", "user", "password", nullptr};
  const char* values[] = {folder_.c_str(), database.c_str(), kUser, kPassword, nullptr};
  std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdbParams(keys, values, 0));
  if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
  PGresult* r = PQexec(conn.get(), sql.c_str());
  // Kept because the result is cleared before the status is judged, so that a throw leaks nothing.
  const ExecStatusType status = PQresultStatus(r);
  std::string answer;
  if (status == PGRES_TUPLES_OK)
    for (int row = 0; row < PQntuples(r); ++row) answer += (row ? "," : "") + std::string(PQgetvalue(r, row, 0));
  PQclear(r);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
  return answer;
}

void PrivateServer::Sql(const std::string& database, const std::string& sql) const { Answer(database, sql); }

PrivateServer& ProgramServer() {
  static PrivateServer server;
  return server;
}
