// Inputs the fuzzer of the RTF reader found faults with, put through what the fuzz target
// does: read, write and read again with no text lost, then page the document.
#include <gtest/gtest.h>

#include <QtGui/QTextDocument>
#include <string>

#include "platform/gui/Application.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

namespace {

struct Finding {
  const char* name;
  std::string rtf;
  const char* text;  // the plain text it loads as
};

TEST(FuzzFindings, LoadWriteReloadAndPage) {
  EnsureQtApplication();
  const Finding findings[] = {
      // Numbering set by a \pn group left open at the end: the paragraph joined a list that
      // was then removed, and copying the document for paging crashed.
      {"numbering group left open", "{\\rtf1\\pard{\\pn\\pnlvlblt}", ""},
      // A destination word after text in its group: the text was read, and kept again inside
      // the object group it was taken to open, so a re-save doubled it.
      {"object word after text", "{\\rtf{ \\object", " "},
      // An object word in the document's own group: it was taken for an object group, and
      // the document's group was dropped with it.
      {"object in the document's group", "{\\rtfDFKaiShuO\\*\\object\\objdata h t933\xcc\xcc" "3333\xcc", ""},
  };
  for (const Finding& f : findings) {
    SCOPED_TRACE(f.name);
    QTextDocument doc;
    ASSERT_TRUE(LoadRtf(f.rtf, doc));
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(f.text));
    QTextDocument again;
    ASSERT_TRUE(LoadRtf(WriteRtf(doc), again));
    EXPECT_EQ(again.toRawText(), doc.toRawText());
    TRichPaginator pages(doc);
    EXPECT_FALSE(pages.PageStarts(1440, 1440).empty());
  }
}

}  // namespace
