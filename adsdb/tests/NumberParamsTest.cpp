// A query's whole-number and BCD parameters, which reach the engine as text, insert and update
// integer, short integer, numeric and double fields, as literals written as text do; a text that
// is no number of the field is refused with the column error and changes nothing.
#include "adsdb/AdsError.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/AdsFixture.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

#include <string>
#include <vector>

namespace {

class NumberParams : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("I", ADS_INTEGER).AddField("S", ADS_SHORTINT);
    d.AddField("N", ADS_NUMERIC, 8, 2).AddField("D", ADS_DOUBLE);
    Create("T", d);
  }


  // Sets a parameter by type, then its value as that type would hold it.
  static void Set(TAdsQuery& query, const char* name, TFieldType type, double value) {
    TParam* p = query.ParamByName(name);
    switch (type) {
      case ftSmallint: p->SetAsSmallInt(static_cast<Integer>(value)); break;
      case ftWord: p->SetAsWord(static_cast<Integer>(value)); break;
      case ftInteger: p->SetAsInteger(static_cast<Integer>(value)); break;
      default:
        p->SetAsFloat(value);
        p->SetDataType(type);
    }
  }

  // Every row of the table as "ID I S N D", read through the table component.
  std::vector<std::string> Rows() {
    auto table = Table("T");
    table->Open();
    std::vector<std::string> rows;
    for (; !table->Eof(); table->Next()) {
      std::string row;
      for (const char* f : {"ID", "I", "S", "N", "D"})
        row += (row.empty() ? "" : "|") + table->FieldByName(f)->AsString();
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(NumberParams, WholeNumberAndBcdParametersInsertAndUpdate) {
  auto insert = MakeQuery("INSERT INTO T (ID, I, S, N, D) VALUES(:ID, :I, :S, :N, :D)");
  Set(*insert, "ID", ftInteger, 1);
  Set(*insert, "I", ftInteger, 200);
  Set(*insert, "S", ftSmallint, -12);
  Set(*insert, "N", ftBCD, 41.25);
  Set(*insert, "D", ftLargeint, 7);
  insert->ExecSQL();
  Set(*insert, "ID", ftInteger, 2);
  Set(*insert, "I", ftWord, 65535);
  Set(*insert, "S", ftInteger, 32767);
  Set(*insert, "N", ftInteger, -9999);
  Set(*insert, "D", ftBCD, 0.5);
  insert->ExecSQL();
  MakeQuery("INSERT INTO T VALUES(3, '300', '-3', '12.5', '1e2')")->ExecSQL();

  auto update = MakeQuery("UPDATE T SET I = :I, S = :S, N = :N, D = :D WHERE ID = :ID");
  Set(*update, "I", ftInteger, -2147483647);
  Set(*update, "S", ftSmallint, 1);
  Set(*update, "N", ftBCD, 12345.67);
  Set(*update, "D", ftInteger, 8);
  Set(*update, "ID", ftInteger, 3);
  update->ExecSQL();
  EXPECT_EQ(update->RowsAffected(), 1);

  const std::vector<std::string> expected = {"1|200|-12|41.25|7", "2|65535|32767|-9999|0.5",
                                             "3|-2147483647|1|12345.67|8"};
  EXPECT_EQ(Rows(), expected);
}

TEST_F(NumberParams, ANumberTheFieldCannotHoldIsRefusedAndWritesNothing) {
  MakeQuery("INSERT INTO T VALUES(1, 1, 1, 1, 1)")->ExecSQL();
  struct Case {
    const char* sql;
    TFieldType type;
    double value;
  };
  for (const Case& c : {Case{"INSERT INTO T (ID, S) VALUES(2, :V)", ftInteger, 40000},
                        Case{"UPDATE T SET I = :V", ftLargeint, 3000000000.0},
                        Case{"UPDATE T SET N = :V", ftBCD, 1000000},
                        Case{"UPDATE T SET N = :V", ftInteger, -99999}, Case{"UPDATE T SET I = :V", ftBCD, 2.5}}) {
    auto query = MakeQuery(c.sql);
    Set(*query, "V", c.type, c.value);
    try {
      query->ExecSQL();
      ADD_FAILURE() << c.sql << " " << c.value;
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_COLUMN_VALUE)) << c.sql << " " << e.Message();
    }
  }
  auto text = MakeQuery("UPDATE T SET I = :V");
  text->ParamByName("V")->SetAsString("200 apples");
  EXPECT_THROW(text->ExecSQL(), EADSDatabaseError);
  EXPECT_EQ(Rows(), std::vector<std::string>{"1|1|1|1|1"});
}

}  // namespace
