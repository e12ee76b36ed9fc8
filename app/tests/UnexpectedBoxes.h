// A guard for real-display stories: every modal box that shows while it lives, other than the
// ones the story expects, fails the test with the box's texts and is closed, so that the loop
// under it goes on.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <functional>
#include <string>

class UnexpectedBoxes {
 public:
  explicit UnexpectedBoxes(std::function<bool(QDialog*)> aExpected = {}) : expected_(std::move(aExpected)) {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box || (expected_ && expected_(box))) return;
      std::string texts;
      for (QLabel* label : box->findChildren<QLabel*>()) texts += " \"" + label->text().toStdString() + "\"";
      ADD_FAILURE() << "a box \"" << box->windowTitle().toStdString() << "\" showed:" << texts;
      box->reject();
    });
    timer_.start(50);
  }

 private:
  std::function<bool(QDialog*)> expected_;
  QTimer timer_;
};
