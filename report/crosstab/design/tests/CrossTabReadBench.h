// A designer window bench with the crosstab design library started and the clipboard emptied
// around each test, for the tests that read stored crosstab layouts and paste stored blocks.
#pragma once

#include <vector>

#include "platform/components/ObjectText.h"
#include "platform/gui/Clipboard.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/engine/ReportTemplate.h"

class CrossTabReadBench : public DesignerWindowBench {
 protected:
  void SetUp() override {
    DesignerWindowBench::SetUp();
    InitializeCrossTabDesignLibrary();
    Clipboard()->Clear();
  }
  void TearDown() override {
    DesignerWindowBench::TearDown();
    Clipboard()->Clear();
    FinalizeCrossTabDesignLibrary();
  }
  // The report's bands, to compare the layout with itself after a read that failed.
  std::vector<TppBand*> Bands() const {
    std::vector<TppBand*> bands;
    for (int i = 0; i < report_->BandCount(); ++i) bands.push_back(report_->GetBand(i));
    return bands;
  }
  // Reads the layout's text into the report: the error the read raised, or empty.
  String LoadLayout(const String& aText) {
    TStringStream stream(aText);
    try {
      report_->Template()->LoadFromStream(stream);
    } catch (const Exception& e) {
      return e.Message();
    }
    return String();
  }
};

// Puts stored objects on the clipboard as the designer's Copy leaves a block: their binary form,
// ended as a list is, and its size as the text.
inline void PutBlockOnClipboard(const String& aObjectText) {
  TStringStream text(aObjectText);
  TMemoryStream block;
  ObjectTextToBinary(text, block);
  const Byte endOfList = 0;
  block.WriteBuffer(&endOfList, 1);
  const auto* bytes = static_cast<const Byte*>(block.Memory());
  Clipboard()->Open();
  Clipboard()->SetAsHandle(ppPPDataClipboardFormat(), std::vector<Byte>(bytes, bytes + block.Size()));
  Clipboard()->SetAsText(IntToStr(static_cast<Integer>(block.Size())));
  Clipboard()->Close();
}
