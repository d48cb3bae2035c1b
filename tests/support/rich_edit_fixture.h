#pragma once
// A notes editor of a fixed size, laid out, for widget tests.

#include <QApplication>
#include <QTest>
#include <memory>

#include "controls/my_rich_edit.h"

struct EditorFixture {
  std::unique_ptr<TMyRichEdit> edit = std::make_unique<TMyRichEdit>();

  EditorFixture() {
    edit->resize(400, 300);
    edit->show();
    QApplication::processEvents();
  }
  TMyRichEdit& operator*() { return *edit; }
  TMyRichEdit* operator->() { return edit.get(); }
};

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
