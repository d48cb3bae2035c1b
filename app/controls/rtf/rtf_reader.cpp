#include "controls/rtf/rtf_reader.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <string_view>

#include "controls/rtf/rtf_document_builder.h"
#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {

bool LooksLikeRtf(QByteArrayView data) { return data.startsWith("{\\rtf"); }

namespace {

using reading::Reader;

std::string_view Input(QByteArrayView data) {
  // The stream ends at its first zero byte, as the clipboard's does.
  const qsizetype nul = data.indexOf('\0');
  if (nul >= 0) data = data.first(nul);
  return std::string_view(data.data(), size_t(data.size()));
}

}  // namespace

bool LoadDocument(QTextDocument* document, QByteArrayView data) {
  if (!document || !LooksLikeRtf(data)) return false;
  const std::string_view input = Input(data);
  ReadModel model;
  Reader reader(input);
  reader.Parse(model);
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);  // a whole load is not undoable
  QTextCursor cursor(document);
  // Inside an edit block the cursor does not lay out the paragraph after
  // every insert, which would make long paragraphs quadratic. Emptying the
  // document inside the same block makes the load one new content for the
  // layout, which then lays out what is shown and leaves the rest for
  // later; a change to the old content is laid out whole before the block
  // closes.
  cursor.beginEditBlock();
  // The page's margins are the editor's, not the note's: they stay, and
  // setting them back before the content changes no laid-out line.
  const QTextFrameFormat page = document->rootFrame()->frameFormat();
  document->clear();
  document->rootFrame()->setFrameFormat(page);
  BuildDocument(model, cursor, true);
  cursor.endEditBlock();
  document->setUndoRedoEnabled(undo);
  document->setModified(false);
  return true;
}

bool LoadRawText(QByteArrayView data, QString& text) {
  if (!LooksLikeRtf(data)) return false;
  ReadModel model;
  Reader reader(Input(data));
  reader.Parse(model);
  text = DocumentRawText(model);
  return true;
}

bool InsertAtCursor(QTextCursor& cursor, QByteArrayView data) {
  if (cursor.isNull() || !LooksLikeRtf(data)) return false;
  const std::string_view input = Input(data);
  ReadModel model;
  Reader reader(input);
  reader.Parse(model);
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  BuildDocument(model, cursor, false);
  cursor.endEditBlock();
  return true;
}

}  // namespace rtf
