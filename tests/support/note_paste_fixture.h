#pragma once
// The window with a note of two items shown, for what is pasted or dropped
// into the notes editor: what the note shows right after, and what it shows
// and stores after leaving the item and coming back.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <string>

#include "support/documents_fixture.h"

class NotePasteFixture : public DocumentsTest {
 protected:
  TMainForm& OpenNotes(const std::string& note) {
    const std::string path = MakeDocument("notes.ozt", {{"0\\", "First", note}, {"1\\", "Second", "other note"}});
    return StartOnFirstItem(path);
  }
  TMyRichEdit& Edit() { return *form_->MyRichEdit1; }

  // What a user's paste does: the data on the system clipboard, Ctrl+V in
  // the note.
  void Paste(QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&Edit(), Qt::Key_V, Qt::ControlModifier);
  }

  // The note as drawn at the editor's width, without caret or selection.
  QImage Render() {
    QApplication::processEvents();
    QTextDocument* doc = Edit().document();
    const QSize size(Edit().viewport()->width(), int(doc->size().height()) + 1);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Drawn with the editor's colours, as the editor draws it.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = Edit().palette();
    context.clip = QRectF(QPointF(0, 0), size);
    doc->documentLayout()->draw(&p, context);
    return image;
  }

  // Leaves the item for the other one and comes back: the note is stored
  // and loaded again.
  void LeaveAndComeBack() {
    QTreeWidgetItem* first = form_->GetFirstNode();
    ASSERT_TRUE(form_->SelectNode(form_->MyTreeView1->topLevelItem(1)));
    QApplication::processEvents();
    ASSERT_TRUE(form_->SelectNode(first));
    QApplication::processEvents();
  }

  // The first item's note as the open document holds it now.
  std::string StoredNote() {
    TFolderEntry* folder =
        Dvk().dvk_get_folder(form_->Document(), form_->GetNodePath(form_->GetFirstNode()).c_str(), false);
    TFileEntry* notes = folder ? Dvk().dvk_folder_getfile(folder, "_~_~_notes.rtf", false) : nullptr;
    if (!notes) return "<no note>";
    const std::string disk = folder_ + "stored.rtf";
    if (Dvk().dvk_file_exportto(notes, disk.c_str()) < 0) return "<not exported>";
    QFile f(QString::fromStdString(disk));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
  }

  std::string WritePicture(const std::string& name) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string path = folder_ + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  // The viewport point just behind the character before position.
  QPoint PointAt(int position) {
    QTextCursor c(Edit().document());
    c.setPosition(position);
    const QRect r = Edit().cursorRect(c);
    return QPoint(r.left() + 1, r.center().y());
  }
};
