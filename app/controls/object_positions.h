#pragma once
// Where a document holds object characters (U+FFFC, the place of a picture
// or an embedded object), kept in step with every edit, so that counting the
// objects of a range costs a search, not a read of the range: the command
// states ask it of the selection at every idle pass, and a selection may
// hold the whole of a note of millions of characters.

#include <QObject>
#include <vector>

class QTextDocument;

class TObjectPositions : public QObject {
 public:
  explicit TObjectPositions(QTextDocument* document);

  // The object characters in [from, to).
  int CountIn(int from, int to);

 private:
  void Changed(int position, int removed, int added);
  // Appends the positions in [from, to) in order.
  void Scan(int from, int to, std::vector<int>& into) const;

  QTextDocument* document_;
  std::vector<int> positions_;  // ascending
  bool known_ = false;          // read once on the first question
  int length_ = 0;              // the document's length the positions describe
};
