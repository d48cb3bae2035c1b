#pragma once
// Detects addresses in the editor's text and shows them as links, greys
// the placeholder text of fields, and draws text of the automatic colour in
// the system's window-text colour when the editor's default colour is
// another one. These looks live in the layout
// only: they never mark the note modified, never make an undo step and never
// reach the saved rich text.

#include <QColor>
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

  void SetDetectLinks(bool on) { detectLinks_ = on; }
  // The colour of automatic-colour text; invalid leaves it to the palette.
  void SetAutoColor(const QColor& color) { autoColor_ = color; }
  QColor AutoColor() const { return autoColor_; }

  // The addresses in one paragraph's text, in order.
  static QList<Range> FindLinks(const QString& text);
  // False when the paragraph's text certainly holds no address.
  static bool MayHoldLinks(QStringView text);

  // Stops following the document's changes, so a large insertion can name
  // the few paragraphs that need it (rehighlightBlock) after Resume. False
  // when it could not pause: then it goes on following them.
  bool Pause();
  void Resume();
  bool DetectsLinks() const { return detectLinks_; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat linkFormat_;
  QTextCharFormat placeholderFormat_;
  bool detectLinks_ = true;
  QColor autoColor_;
};
