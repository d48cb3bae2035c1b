#pragma once
// Detects addresses in the editor's text and shows them as links. The link
// look lives in the layout only: it never marks the note modified, never
// makes an undo step and never reaches the saved rich text.

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TUrlHighlighter : public QSyntaxHighlighter {
 public:
  struct Range {
    int start = 0;
    int length = 0;
  };

  explicit TUrlHighlighter(QTextDocument* document);

  // The addresses in one paragraph's text, in order.
  static QList<Range> FindLinks(const QString& text);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat linkFormat_;
};
