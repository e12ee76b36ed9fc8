/*
 * Holds the one session object behind Session(): a private folder set at construction, a list of
 * passwords, and a lookup that turns a configuration node into an alias's TYPE and PATH entries.
 */
#include "platform/dbtables/Session.h"

#include "platform/engine/AliasFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {
  privateDir_ = IncludeTrailingPathDelimiter(ConfigFolder());
}

void TSession::CheckSessionName(const String& name) {
  if (name.empty() || SameText(name, DefaultName)) return;
  DatabaseError("Session name " + name + " not found: only the default session exists");
}

bool TSession::GetPassword() {
  // The count tells a handler that added a password from one that merely set Continue: 2 held
  // before and 2 after gives false.
  size_t before = passwords_.size();
  bool go = false;
  if (OnPassword) OnPassword(this, go);
  return go && passwords_.size() > before;
}

void TSession::AddPassword(const String& password) { passwords_.push_back(password); }

DBIResult TSession::ReadConfigList(const String& node, std::vector<std::pair<String, String>>& entries) const {
  entries.clear();
  // "\Databases\ALIAS\db info"
  const String prefix = "\\Databases\\";
  const String suffix = "\\db info";
  // The two parts take 11 + 8 = 19 characters, so a node must be longer to name an alias:
  // "\Databases\X\db info" has 20 and yields "X".
  if (node.size() <= prefix.size() + suffix.size() || !SameText(node.substr(0, prefix.size()), prefix) ||
      !SameText(node.substr(node.size() - suffix.size()), suffix))
    return DBIResults::NodeNotFound;
  String alias = node.substr(prefix.size(), node.size() - prefix.size() - suffix.size());
  TAdsAlias found = ReadAdsAlias(alias);
  if (found.path.empty()) return DBIResults::NodeNotFound;
  entries.emplace_back("TYPE", "STANDARD");
  entries.emplace_back("PATH", found.path);
  return DBIResults::Success;
}

TSession& Session() {
  static TSession session;
  return session;
}
