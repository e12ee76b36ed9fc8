// TSession: the one session every dataset of this layer works in (a dataset's SessionName is
// empty or "Default"; nothing here makes a second session). It keeps the per-user folder, the
// passwords a prompt gave, and answers the configuration list of aliases from the alias file.
#pragma once

#include <vector>

#include "platform/components/Component.h"
#include "platform/components/Events.h"
#include "platform/dbtables/EngineErrors.h"

class TSession;

// OnPassword: the handler calls AddPassword and sets Continue to go on.
using TPasswordEvent = TMethodRef<void(TObject* Sender, bool& Continue)>;

class TSession : public TComponent {
  KOVAR_CLASS(TSession, TComponent)
 public:
  explicit TSession(TComponent* AOwner = nullptr);

  static constexpr const char* DefaultName = "Default";
  // Whether a dataset's SessionName names this session; raises for any other name.
  static void CheckSessionName(const String& name);

  const String& SessionName() const { return sessionName_; }
  // The per-user configuration folder (with a trailing delimiter).
  const String& PrivateDir() const { return privateDir_; }
  void SetPrivateDir(const String& value) { privateDir_ = value; }

  TPasswordEvent OnPassword;
  // Fires OnPassword; true when the handler went on having added a password.
  bool GetPassword();
  void AddPassword(const String& password);
  void RemoveAllPasswords() { passwords_.clear(); }
  const std::vector<String>& Passwords() const { return passwords_; }

  // The configuration list at a node: for "\Databases\ALIAS\db info" the entry "path" with the
  // alias's folder. NodeNotFound for a node that is not there.
  DBIResult ReadConfigList(const String& node, std::vector<std::pair<String, String>>& entries) const;

 private:
  String sessionName_ = DefaultName;
  String privateDir_;
  std::vector<String> passwords_;
};

// The default session, made on first use.
TSession& Session();
