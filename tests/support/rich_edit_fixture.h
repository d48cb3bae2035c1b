#pragma once
// A notes editor of a fixed size, laid out, for widget tests.

#include <QApplication>
#include <QBuffer>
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

// A note loaded into the editor and stored from it, as the program does.
inline void LoadNote(TMyRichEdit& edit, const QByteArray& rtf) {
  QBuffer in;
  in.setData(rtf);
  in.open(QIODevice::ReadOnly);
  edit.Lines().LoadFromStream(in);
}

inline QByteArray StoreNote(TMyRichEdit& edit) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  edit.Lines().SaveToStream(out);
  return out.data();
}
