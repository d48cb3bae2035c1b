#include "platform/tall_text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextEdit>

void KeepLayoutPageHeight(QTextEdit* view) {
  // The layout reports a change of the page before it lays anything out.
  QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update, view, [view] {
    QTextDocument* doc = view->document();
    if (doc->pageSize().height() < 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kLayoutPageHeight));
  });
}
