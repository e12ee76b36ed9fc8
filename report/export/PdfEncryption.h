// The PDF writer's security handler (revision 2): 40-bit RC4 keys derived with MD5 from an
// owner password, a user password and four permission bits. One handler serves one document:
// the writer gives it the passwords, the permissions and a seed for the file identifier,
// prepares it once, then passes every string and stream through it with the number of the
// object that holds it. A handler with no password and every permission is inactive and
// leaves everything as it is.
#pragma once

#include "platform/runtime/Streams.h"
#include "report/export/ExportTypes.h"

class TPDFEncryption {
 public:
  String OwnerPassword;
  String UserPassword;
  TPDFPermissions Permissions = AllPDFPermissions;
  // The file identifier digests the moment of writing down to the millisecond with this seed (from
  // the document's information), so files written at different times never share keys.
  String IdentifierSeed;

  bool IsActive() const;
  // Computes the identifier, /O, /U and the document key from the clock, the passwords, the
  // permissions and the seed; false, and nothing computed, when inactive.
  bool Prepare();

  // The dictionary's text with its inner CR LF line ends; empty unless prepared.
  String EncryptionDictionary() const;
  // The whole content, in place, under the object's key; unchanged unless prepared.
  void EncryptStream(TMemoryStream& Stream, Integer ObjectNumber, Integer Generation) const;
  void EncryptBytes(void* Bytes, std::size_t Size, Integer ObjectNumber, Integer Generation) const;
  String EncryptString(const String& Bytes, Integer ObjectNumber, Integer Generation) const;
  // The 16 identifier bytes in upper-case hex; empty unless prepared.
  String IdentifierHex() const;

  const String& OwnerValue() const { return ownerValue_; }
  const String& UserValue() const { return userValue_; }
  const String& DocumentKey() const { return documentKey_; }
  const String& FileIdentifier() const { return fileIdentifier_; }

  // Two upper-case hex digits per byte.
  static String HexText(const String& Bytes);
  // The /P value: -64 with 4, 8, 16 and 32 added for print, modify, copy and annotate.
  static Integer PermissionValue(TPDFPermissions Permissions);

 private:
  String ObjectKey(Integer ObjectNumber, Integer Generation) const;

  bool prepared_ = false;
  String ownerValue_;
  String userValue_;
  String documentKey_;
  String fileIdentifier_;
};
