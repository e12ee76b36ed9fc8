// Extra index files of a dataset: opened with the table, added and removed while it is open,
// their indexes usable by IndexName, IndexFieldNames and FindKey.
#include "adsdb/AdsIndexFiles.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/StringList.h"

class IndexFiles : public EmployeeFixture {
 protected:
  void SetUp() override {
    EmployeeFixture::SetUp();
    // EXTRA.adi: amounts from the highest, and departments by name.
    ADSHANDLE raw = RawOpen("EMP");
    ADSHANDLE index = 0;
    ASSERT_EQ(AdsCreateIndex(raw, "EXTRA", "BYAMOUNT", "AMOUNT", "", "", ADS_DESCENDING, &index), AE_SUCCESS);
    ASSERT_EQ(AdsCreateIndex(raw, "EXTRA", "DEPTNAME", "DEPT;NAME", "", "", 0, &index), AE_SUCCESS);
    AdsCloseTable(raw);
  }

  static bool HasIndexDef(TAdsDataSet* table, const char* name) {
    table->IndexDefs()->Update();
    return table->IndexDefs()->IndexOf(name) >= 0;
  }
};

TEST_F(IndexFiles, AFileListedBeforeOpeningServesIndexNameAndFindKey) {
  auto table = Table("EMP");
  table->IndexFiles()->Add("EXTRA.adi");
  table->SetIndexName("BYAMOUNT");
  table->Open();
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E06", "E05", "E04", "E03", "E02", "E01"}));
  EXPECT_TRUE(table->FindKey({Variant(30.0)}));
  EXPECT_EQ(Code(table.get()), "E03");
  table->SetIndexFieldNames("DEPT;NAME");
  EXPECT_TRUE(table->FindKey({Variant("D2"), Variant("SMYTH")}));
  EXPECT_EQ(Code(table.get()), "E04");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E03", "E05", "E01", "E02", "E04", "E06"}));
  // The file opens again with the cursor after closing.
  table->Close();
  table->SetIndexName("DEPTNAME");
  table->Open();
  EXPECT_EQ(Code(table.get()), "E03");
}

TEST_F(IndexFiles, AddingAndDeletingWhileOpenOpensAndClosesTheFile) {
  auto table = Table("EMP");
  table->Open();
  EXPECT_FALSE(HasIndexDef(table.get(), "BYAMOUNT"));
  table->IndexFiles()->Add("extra");  // any case; the default extension is the engine's
  table->IndexFiles()->Add("extra");  // already there: nothing more is opened
  EXPECT_EQ(table->IndexFiles()->Count(), 1);
  ASSERT_TRUE(HasIndexDef(table.get(), "BYAMOUNT"));
  EXPECT_EQ(table->IndexDefs()->Find("DEPTNAME")->Fields(), "DEPT;NAME");
  table->SetIndexName("BYAMOUNT");
  table->Last();
  EXPECT_EQ(Code(table.get()), "E01");

  // Closing the file that holds the index in force goes back to natural order.
  table->IndexFiles()->Delete(0);
  EXPECT_EQ(table->IndexName(), "");
  EXPECT_FALSE(HasIndexDef(table.get(), "BYAMOUNT"));
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E02", "E03", "E04", "E05", "E06"}));
  EXPECT_NE(ErrorOf([&] { table->SetIndexName("BYAMOUNT"); }), "");
  EXPECT_EQ(table->IndexName(), "");

  table->IndexFiles()->Add("EXTRA.ADI");
  table->SetIndexName("DEPTNAME");
  table->IndexFiles()->Clear();
  EXPECT_EQ(table->IndexName(), "");
  EXPECT_FALSE(HasIndexDef(table.get(), "DEPTNAME"));
  EXPECT_EQ(table->IndexFiles()->Count(), 0);
}

TEST_F(IndexFiles, OpeningAndClosingByNameAndTheirErrors) {
  auto table = Table("EMP");
  EXPECT_EQ(ErrorOf([&] { table->OpenIndexFile("EXTRA.adi"); }), "AdsTable1: Table must be Active.");
  EXPECT_EQ(ErrorOf([&] { table->CloseIndexFile("EXTRA.adi"); }), "AdsTable1: Table must be Active.");
  // A sorted list decides the place of a name itself.
  EXPECT_THROW(table->IndexFiles()->Insert(0, "EXTRA.adi"), EStringListError);
  table->Open();
  try {
    table->IndexFiles()->Add("MISSING.adi");
    ADD_FAILURE() << "a missing index file opened";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_INDEX_FILE_NOT_FOUND));
    EXPECT_EQ(e.Message().rfind("AdsTable1: ", 0), 0u);
  }
  EXPECT_EQ(table->IndexFiles()->Count(), 0);

  // A full path is used as it is, with either separator.
  table->OpenIndexFile(folder + "/EXTRA.adi");
  table->SetIndexName("BYAMOUNT");
  table->First();
  EXPECT_EQ(Code(table.get()), "E06");
  table->CloseIndexFile("NOTOPEN.adi");  // nothing open by that name: nothing happens
  EXPECT_EQ(table->IndexName(), "BYAMOUNT");
  table->CloseIndexFile("C:\\ELSEWHERE\\extra.ADI");  // the file part is what counts
  EXPECT_EQ(table->IndexName(), "");
  EXPECT_FALSE(HasIndexDef(table.get(), "BYAMOUNT"));
}

TEST_F(IndexFiles, AQueryOpensItsIndexFilesOnItsCursor) {
  auto query = std::make_unique<TAdsQuery>();
  query->SetName("AdsQuery1");
  query->SetDatabaseName(folder);
  query->SQL()->SetText("SELECT * FROM EMP WHERE DEPT <> 'D3'");
  query->IndexFiles()->Add("EXTRA.adi");
  query->SetIndexName("BYAMOUNT");
  query->Open();
  EXPECT_EQ(WalkAll(query.get()), (Codes{"E05", "E04", "E03", "E02", "E01"}));
}

TEST_F(IndexFiles, TheListTravelsInTheTablesComponentStream) {
  auto table = Table("EMP");
  table->IndexFiles()->Add("EXTRA.adi");
  table->SetIndexName("BYAMOUNT");
  String text = ComponentToText(table.get());
  EXPECT_NE(text.find("IndexFiles.Strings = ("), String::npos) << text;

  TAdsTable copy;
  ComponentFromText(text, &copy);
  ASSERT_EQ(copy.IndexFiles()->Count(), 1);
  EXPECT_EQ(copy.IndexFiles()->Strings(0), "EXTRA.adi");
  copy.Open();
  EXPECT_EQ(Code(&copy), "E06");
}
