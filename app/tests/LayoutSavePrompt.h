// The prompt that asks to save a changed layout when its designer closes, answered No by the
// real pointer in real-display stories.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <optional>

#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/gui/Form.h"

inline QMessageBox* ShownLayoutSavePrompt() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() && box->text().startsWith(QStringLiteral("Save changes to ")) ? box : nullptr;
}

// Armed right before the designer's close box is clicked. The prompt shows in the designer's own
// modal loop after the steps that clicked have returned, so the answer outlives those steps: it
// lives in the test's scope and waits on its own timer.
class AnswersNoToTheSavePrompt {
 public:
  void Arm() {
    steps_.emplace([] { return ShownLayoutSavePrompt() != nullptr; }, [] {
      QMessageBox* box = ShownLayoutSavePrompt();
      ASSERT_NE(box, nullptr) << "the save prompt showed";
      QAbstractButton* no = nullptr;
      for (QAbstractButton* button : box->buttons())
        if (button->property("kovarResult").toInt() == mrNo) no = button;
      ASSERT_NE(no, nullptr) << "the prompt offers No";
      const QPointer<QMessageBox> shown(box);
      const auto closed = [&] { return !shown || !shown->isVisible(); };
      if (!RealDisplay::ClickUntil(no, closed, "No closing the prompt") && !closed())
        no->click();  // the failure is told; the designer's loop must still end
    });
  }
  bool Answered() const { return steps_ && steps_->Ran(); }
  // For a close that may not ask: an armed answer that never ran would fail the test on its timer.
  void Disarm() { steps_.reset(); }

 private:
  std::optional<RealDisplay::StepsWhen> steps_;
};
