// A server that starts a session as PostgreSQL 12 does and answers nothing after, on a Unix
// socket in a temporary folder of its own: what a connection must refuse before it asks anything.
// It keeps the kinds of the messages each client sent after its start-up packet.
#pragma once

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// Plays the server's side of a PostgreSQL greeting from one background thread. The constructor
// listens before it starts that thread, so a client may connect as soon as the object exists.
// Clients are served one after another, each until it closes its end, and the kinds gathered on
// the thread are read elsewhere under the same mutex. Clients must be closed before the object is
// destroyed, since the destructor waits for the thread.
class OldServer {
 public:
  OldServer() {
    char pattern[] = "/tmp/old-server-XXXXXX";
    folder_ = mkdtemp(pattern);
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // libpq takes a host that begins with a slash as a folder and looks there for a socket of this
    // name, 5432 being its default port.
    const std::string path = folder_ + "/.s.PGSQL.5432";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
      throw std::runtime_error("The old server cannot listen in " + folder_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OldServer() {
    shutdown(listener_, SHUT_RDWR);  // ends the accept
    thread_.join();
    close(listener_);
    std::filesystem::remove_all(folder_);
  }
  OldServer(const OldServer&) = delete;
  OldServer& operator=(const OldServer&) = delete;

  const std::string& Folder() const { return folder_; }
  // The address of a company's schema on it.
  std::string Address() const { return "postgresql:///payroll?host=" + folder_ + "&user=kovar&schema=acme"; }
  std::string Received() {
    std::lock_guard guard(lock_);
    return received_;
  }
 private:
  // A stream may deliver a message in pieces, so this reads on until size bytes have come; an end
  // or error before that gives false.
  static bool ReadAll(int fd, void* to, std::size_t size) {
    auto* at = static_cast<char*>(to);
    while (size > 0) {
      const ssize_t n = read(fd, at, size);
      if (n <= 0) return false;
      at += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static std::string Message(char kind, const std::string& body) {
    // The length goes in network order and counts its own four bytes but not the kind: for the
    // body "I" it is 5.
    const std::uint32_t length = htonl(static_cast<std::uint32_t>(body.size() + 4));
    return kind + std::string(reinterpret_cast<const char*>(&length), 4) + body;
  }
  static std::string Int32(std::uint32_t v) {
    v = htonl(v);
    return std::string(reinterpret_cast<const char*>(&v), 4);
  }
  void Serve() {
    // Closing is the loop's step, so each continue below closes its client too.
    for (int client; (client = accept(listener_, nullptr, nullptr)) >= 0; close(client)) {
      std::uint32_t length = 0;
      if (!ReadAll(client, &length, 4)) continue;
      std::string startup(ntohl(length) - 4, '\0');
      if (!ReadAll(client, startup.data(), startup.size())) continue;
      using namespace std::string_literals;
      // The s suffix keeps the zero bytes that end each name and value; a plain literal would stop
      // at the first.
      const std::string answer = Message('R', Int32(0)) + Message('S', "server_version\0"s + "12.22\0"s) +
                                 Message('S', "server_encoding\0UTF8\0"s) + Message('S', "client_encoding\0UTF8\0"s) +
                                 Message('K', Int32(4242) + Int32(7)) + Message('Z', "I");
      if (write(client, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) continue;
      char kind = 0;
      while (ReadAll(client, &kind, 1) && ReadAll(client, &length, 4)) {
        std::string body(ntohl(length) - 4, '\0');
        if (!ReadAll(client, body.data(), body.size())) break;
        // Taken only once the body has arrived whole, so a message cut short is not recorded.
        std::lock_guard guard(lock_);
        received_ += kind;
      }
    }
  }

  std::string folder_;
  int listener_ = -1;
  std::thread thread_;
  std::mutex lock_;
  std::string received_;
};

