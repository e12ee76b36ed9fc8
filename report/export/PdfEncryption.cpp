/*
 * Derives RC4 keys with MD5 from padded passwords, permission bits and a file identifier, and
 * encrypts each string or stream under a key of its own object. Prepare has to run first: it fills
 * the identifier, the owner value, the document key and the user value in that order, because
 * later values are built from earlier ones. The encrypting methods then only read that state.
 */
#include "report/export/PdfEncryption.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "report/export/Md5.h"
#include "report/export/Rc4.h"

namespace {

// The padding every password is completed with to 32 bytes.
const String kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

constexpr std::size_t kDocumentKeyLength = 5;

// A password longer than 32 bytes loses the rest, and an empty one gives kPad itself.
String Padded(const String& password) { return (password + kPad).substr(0, 32); }

// The low `count` bytes of value, least significant first.
String LowBytes(std::uint32_t value, int count) {
  String bytes;
  for (int n = 0; n < count; ++n) bytes += static_cast<char>((value >> (8 * n)) & 0xFF);
  return bytes;
}

}  // namespace

bool TPDFEncryption::IsActive() const {
  return !OwnerPassword.empty() || !UserPassword.empty() || Permissions != AllPDFPermissions;
}

bool TPDFEncryption::Prepare() {
  if (!IsActive()) return false;
  // This overwrites the public field, so without an owner password /O is built from the user
  // password.
  if (OwnerPassword.empty()) OwnerPassword = UserPassword;
  // Minutes and milliseconds are part of the moment, so that documents written at different
  // times never share an identifier, and with it their keys.
  fileIdentifier_ = Md5Digest(FormatDateTime("mmddyyyyhhnnsszzz", Now()) + IdentifierSeed);
  const String paddedOwner = Padded(OwnerPassword);
  const String paddedUser = Padded(UserPassword);
  ownerValue_ = TRc4(Md5Digest(paddedOwner).substr(0, kDocumentKeyLength)).Apply(paddedUser);
  // The cast keeps the bit pattern: -64 becomes 0xFFFFFFC0 and is hashed as C0 FF FF FF.
  // EncryptionDictionary works out /P again from Permissions, so they must not change after this,
  // or a reader derives another key.
  const auto p = static_cast<std::uint32_t>(PermissionValue(Permissions));
  documentKey_ =
      Md5Digest(paddedUser + ownerValue_ + LowBytes(p, 4) + fileIdentifier_).substr(0, kDocumentKeyLength);
  userValue_ = TRc4(documentKey_).Apply(kPad);
  prepared_ = true;
  return true;
}

// Hashes 5 + 3 + 2 = 10 bytes and keeps the first 10 of the digest's 16; object number 258
// contributes 02 01 00.
String TPDFEncryption::ObjectKey(Integer ObjectNumber, Integer Generation) const {
  const String salt =
      LowBytes(static_cast<std::uint32_t>(ObjectNumber), 3) + LowBytes(static_cast<std::uint32_t>(Generation), 2);
  return Md5Digest(documentKey_ + salt).substr(0, kDocumentKeyLength + 5);
}

String TPDFEncryption::EncryptionDictionary() const {
  if (!prepared_) return String();
  return "<<\r\n/Filter /Standard \r\n/V 1 \r\n/R 2 \r\n/O <" + HexText(ownerValue_) + ">\r\n/U <" +
         HexText(userValue_) + ">\r\n/P " + std::to_string(PermissionValue(Permissions)) + "\r\n>> ";
}

void TPDFEncryption::EncryptStream(TMemoryStream& Stream, Integer ObjectNumber, Integer Generation) const {
  EncryptBytes(Stream.Memory(), static_cast<std::size_t>(Stream.Size()), ObjectNumber, Generation);
}

void TPDFEncryption::EncryptBytes(void* Bytes, std::size_t Size, Integer ObjectNumber, Integer Generation) const {
  if (!prepared_ || Size == 0) return;
  // Each call starts a fresh keystream, so a stream must come whole in one call, not in pieces.
  TRc4(ObjectKey(ObjectNumber, Generation)).Apply(Bytes, Size);
}

String TPDFEncryption::EncryptString(const String& Bytes, Integer ObjectNumber, Integer Generation) const {
  if (!prepared_) return Bytes;
  return TRc4(ObjectKey(ObjectNumber, Generation)).Apply(Bytes);
}

String TPDFEncryption::IdentifierHex() const { return prepared_ ? HexText(fileIdentifier_) : String(); }

String TPDFEncryption::HexText(const String& Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  String hex;
  hex.reserve(Bytes.size() * 2);
  for (unsigned char byte : Bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

Integer TPDFEncryption::PermissionValue(TPDFPermissions Permissions) {
  // The low six bits of -64 are clear, so each addition sets one bit of its own: print and copy
  // give -44, all four give -4.
  Integer value = -64;
  if (Permissions.Contains(ppPrint)) value += 4;
  if (Permissions.Contains(ppModify)) value += 8;
  if (Permissions.Contains(ppCopy)) value += 16;
  if (Permissions.Contains(ppModifyAnnot)) value += 32;
  return value;
}
