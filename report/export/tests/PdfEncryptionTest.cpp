// The PDF security handler on its own: RC4 against the published vectors, the inactive
// handler, the permission values, object keys, the identifier's moment and seed, and the
// password rules (the owner password defaulting to the user's, long passwords cut).
#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "report/export/Md5.h"
#include "report/export/PdfEncryption.h"
#include "report/export/Rc4.h"

namespace {

String FromHex(const std::string& hex) {
  String bytes;
  for (std::size_t n = 0; n + 1 < hex.size(); n += 2) {
    while (hex[n] == ' ') ++n;
    bytes += static_cast<char>(std::stoi(hex.substr(n, 2), nullptr, 16));
  }
  return bytes;
}

TDateTime At(Word hour, Word minute, Word second) { return EncodeDateTime(2026, 12, 13, hour, minute, second, 0); }

TPDFEncryption Prepared(const String& user, const String& owner, TDateTime moment, const String& seed = "seed") {
  ClockForTestingScope clock(moment);
  TPDFEncryption handler;
  handler.UserPassword = user;
  handler.OwnerPassword = owner;
  handler.IdentifierSeed = seed;
  EXPECT_TRUE(handler.Prepare());
  return handler;
}

TEST(PdfEncryptionTest, Rc4MatchesThePublished40BitVectors) {
  const struct {
    const char* key;
    std::size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 1024, "30abbcc7c20b01609f23ee2d5f6bb7df"},
      {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
      {"833222772a", 16, "20f060c2f2e5126501d3d4fea10d5fc0"},
  };
  for (const auto& c : cases) {
    TRc4 cipher(FromHex(c.key));
    String zeros(c.offset + 16, '\0');
    cipher.Apply(zeros.data(), zeros.size());
    EXPECT_EQ(zeros.substr(c.offset), FromHex(c.stream)) << c.key << " at " << c.offset;
  }
  // Applied in pieces, the key stream goes on where it stopped.
  TRc4 whole(FromHex("0102030405")), pieces(FromHex("0102030405"));
  String inPieces = pieces.Apply(String(7, 'a'));
  inPieces += pieces.Apply(String(9, 'a'));
  EXPECT_EQ(inPieces, whole.Apply(String(16, 'a')));
}

TEST(PdfEncryptionTest, DefaultOptionsLeaveEverythingAsItIs) {
  TPDFEncryption handler;
  EXPECT_FALSE(handler.IsActive());
  EXPECT_FALSE(handler.Prepare());
  EXPECT_EQ(handler.EncryptionDictionary(), "");
  EXPECT_EQ(handler.IdentifierHex(), "");
  EXPECT_EQ(handler.EncryptString("Payroll", 2, 0), "Payroll");
  TMemoryStream stream;
  stream.WriteBuffer("Payroll", 7);
  handler.EncryptStream(stream, 6, 0);
  EXPECT_EQ(String(reinterpret_cast<const char*>(stream.Memory()), 7), "Payroll");

  // Any password, or any permission taken away, makes it active.
  for (auto change : {+[](TPDFEncryption& h) { h.UserPassword = "u"; },
                      +[](TPDFEncryption& h) { h.OwnerPassword = "o"; },
                      +[](TPDFEncryption& h) { h.Permissions = TPDFPermissions{ppModify, ppCopy, ppModifyAnnot}; }}) {
    TPDFEncryption active;
    change(active);
    EXPECT_TRUE(active.IsActive());
  }
}

TEST(PdfEncryptionTest, PermissionValues) {
  EXPECT_EQ(TPDFEncryption::PermissionValue(AllPDFPermissions), -4);
  EXPECT_EQ(TPDFEncryption::PermissionValue(TPDFPermissions{}), -64);
  EXPECT_EQ(TPDFEncryption::PermissionValue(TPDFPermissions{ppModify, ppCopy, ppModifyAnnot}), -8);
  EXPECT_EQ(TPDFEncryption::PermissionValue(TPDFPermissions{ppPrint}), -60);
  EXPECT_EQ(TPDFEncryption::HexText(String("\x00\x9f\xA0z", 4)), "009FA07A");
}

TEST(PdfEncryptionTest, TheDictionaryAndTheObjectKeys) {
  TPDFEncryption handler = Prepared("u", "o", At(10, 5, 30));
  EXPECT_EQ(handler.DocumentKey().size(), 5u);
  EXPECT_EQ(handler.EncryptionDictionary(), "<<\r\n/Filter /Standard \r\n/V 1 \r\n/R 2 \r\n/O <" +
                                                TPDFEncryption::HexText(handler.OwnerValue()) + ">\r\n/U <" +
                                                TPDFEncryption::HexText(handler.UserValue()) +
                                                ">\r\n/P -4\r\n>> ");

  // The object key: the first 10 bytes of MD5 over the document key, three bytes of the
  // object number and two of the generation, low bytes first.
  const String text = "Quarterly payroll";
  const String key7 = Md5Digest(handler.DocumentKey() + String("\x07\x00\x00\x00\x00", 5)).substr(0, 10);
  EXPECT_EQ(handler.EncryptString(text, 7, 0), TRc4(key7).Apply(text));
  const String key66000 = Md5Digest(handler.DocumentKey() + String("\xD0\x01\x01\x03\x00", 5)).substr(0, 10);
  EXPECT_EQ(handler.EncryptString(text, 66000, 3), TRc4(key66000).Apply(text));
  EXPECT_NE(handler.EncryptString(text, 2, 0), handler.EncryptString(text, 7, 0));
  // Every string starts a fresh key stream.
  EXPECT_EQ(handler.EncryptString(text, 7, 0), handler.EncryptString(text, 7, 0));

  TMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
  handler.EncryptStream(stream, 7, 0);
  EXPECT_EQ(String(reinterpret_cast<const char*>(stream.Memory()), text.size()), TRc4(key7).Apply(text));
}

TEST(PdfEncryptionTest, TheIdentifierTakesTheWholeMomentAndTheSeed) {
  // MD5 of "12132026100530000seed": month, day, year, hour, minutes, seconds, milliseconds.
  EXPECT_EQ(Prepared("u", "", At(10, 5, 30)).IdentifierHex(), "725C28E528F532C7E4C16F11A2A8F6ED");
  const String first = Prepared("u", "", At(10, 5, 30)).IdentifierHex();
  EXPECT_EQ(Prepared("u", "", At(10, 5, 30)).IdentifierHex(), first);
  EXPECT_NE(Prepared("u", "", At(10, 6, 30)).IdentifierHex(), first);  // another minute
  EXPECT_NE(Prepared("u", "", At(10, 5, 31)).IdentifierHex(), first);
  EXPECT_NE(Prepared("u", "", At(10, 5, 30), "other").IdentifierHex(), first);
  // Other minutes give other keys for the same passwords.
  EXPECT_NE(Prepared("u", "o", At(10, 6, 30)).DocumentKey(), Prepared("u", "o", At(10, 5, 30)).DocumentKey());
}

TEST(PdfEncryptionTest, PasswordRules) {
  const TDateTime moment = At(9, 0, 0);
  // Only a user password: the owner password is the same, so /O is the padded user password
  // encrypted under the first 5 bytes of its own digest.
  TPDFEncryption userOnly = Prepared("u", "", moment);
  EXPECT_EQ(userOnly.OwnerPassword, "u");
  const String pad = FromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
  const String paddedU = "u" + pad.substr(0, 31);
  EXPECT_EQ(userOnly.OwnerValue(), TRc4(Md5Digest(paddedU).substr(0, 5)).Apply(paddedU));
  EXPECT_EQ(userOnly.OwnerValue(), Prepared("u", "u", moment).OwnerValue());
  // /U is the padding under the document key.
  EXPECT_EQ(userOnly.UserValue(), TRc4(userOnly.DocumentKey()).Apply(pad));

  // A password longer than 32 bytes counts with its first 32.
  const String long40 = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const TPDFEncryption cut = Prepared(long40, long40, moment);
  const TPDFEncryption first32 = Prepared(long40.substr(0, 32), long40.substr(0, 32), moment);
  EXPECT_EQ(cut.OwnerValue(), first32.OwnerValue());
  EXPECT_EQ(cut.UserValue(), first32.UserValue());
  EXPECT_EQ(cut.DocumentKey(), first32.DocumentKey());
}

}  // namespace
