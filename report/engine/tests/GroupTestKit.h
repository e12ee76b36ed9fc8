// Grouped reports on the small page of the band tests: a page header "H" 10 mm high, groups on
// the fields of a rows pipeline whose headers print "<name>h<record>" and footers
// "<name>f<record>", and a detail band printing "R<record>". Bodies run from 20000 to 90000.
// A page's texts in print order make a short line per page:
//   "1: H Ah1 R1 R2 Af2 | 2: H Ah3 R3 Af3"
#pragma once

#include <string>
#include <vector>

#include "report/engine/Group.h"
#include "report/engine/tests/BandTestKit.h"

class GroupPagesFixture : public PagedBandsFixture {
 protected:
  GroupPagesFixture() {
    header = AddBand<TppHeaderBand>(10000);
    AddBlock(header, "H", 0, 0, 80000, 10000);
  }

  // One row per entry; field i of a row is the i-th character of its entry ("AX", "AY", "BX").
  void UseRows(const std::vector<std::string>& aRows) {
    std::vector<std::vector<Variant>> data;
    for (const std::string& row : aRows) {
      std::vector<Variant> values;
      for (char c : row) values.push_back(Variant(String(1, c)));
      values.resize(3, Variant(String()));
      data.push_back(values);
    }
    rows->SetData({"F0", "F1", "F2"}, data);
    report->SetDataPipeline(rows);
  }

  // A group on field F<n> (n = the number of groups so far) with bands of the given heights.
  TppGroup* AddGroup(const String& aName, Integer aHeaderHeight = 10000, Integer aFooterHeight = 10000) {
    auto* group = new TppGroup(&form);
    group->SetReport(report);
    group->SetDataPipeline(rows);
    group->SetBreakName("F" + std::to_string(report->GetGroupCount() - 1));
    auto* groupHeader = new TppGroupHeaderBand(&form);
    groupHeader->SetGroup(group);
    groupHeader->SetmmHeight(aHeaderHeight);
    if (aHeaderHeight > 0) AddBlock(groupHeader, aName + "h", 0, 0, 80000, aHeaderHeight, true);
    auto* groupFooter = new TppGroupFooterBand(&form);
    groupFooter->SetGroup(group);
    groupFooter->SetmmHeight(aFooterHeight);
    if (aFooterHeight > 0) AddBlock(groupFooter, aName + "f", 0, 0, 80000, aFooterHeight, true);
    return group;
  }

  TppDetailBand* AddDetail(Integer aHeight = 10000) {
    detail = AddBand<TppDetailBand>(aHeight);
    AddBlock(detail, "R", 0, 0, 80000, aHeight, true);
    return detail;
  }

  // The texts of the final pages of the last request, a line as in the comment above.
  std::string Texts() const { return TextsOf(FinalPages()); }

  static std::string TextsOf(const std::vector<std::string>& aPages) {
    static const std::string marker = "text=\"";
    std::string line;
    int pageNo = 0;
    for (const std::string& page : aPages) {
      ++pageNo;
      line += (pageNo > 1 ? " | " : "") + std::to_string(pageNo) + ":";
      for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
        at += marker.size();
        const std::size_t end = page.find('"', at);
        line += " " + page.substr(at, end - at);
        at = end;
      }
    }
    return line;
  }

  // The header line of each final page: "no/of".
  std::string PageNumbers() const {
    std::string line;
    for (const std::string& page : FinalPages()) {
      const auto field = [&](const std::string& name) {
        const std::size_t at = page.find(" " + name + "=") + name.size() + 2;
        return page.substr(at, page.find(' ', at) - at);
      };
      line += (line.empty() ? "" : " ") + field("no") + "/" + field("of");
    }
    return line;
  }

  TppHeaderBand* header;
  TppDetailBand* detail = nullptr;
};
