#include "controls/object_positions.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

// Ranges up to this length are read a character at a time.
constexpr int kShortRange = 64;

}  // namespace

TObjectPositions::TObjectPositions(QTextDocument* document) : QObject(document), document_(document) {
  connect(document, &QTextDocument::contentsChange, this,
          [this](int position, int removed, int added) { Changed(position, removed, added); });
}

int TObjectPositions::CountIn(int from, int to) {
  // A change the document did not report (or reported with other lengths)
  // shows in its length: the positions are read again.
  if (!known_ || length_ != document_->characterCount()) {
    positions_.clear();
    Scan(0, document_->characterCount(), positions_);
    length_ = document_->characterCount();
    known_ = true;
  }
  const auto first = std::lower_bound(positions_.begin(), positions_.end(), from);
  return int(std::lower_bound(first, positions_.end(), to) - first);
}

void TObjectPositions::Changed(int position, int removed, int added) {
  if (!known_) return;
  // The removed characters go, the later ones move, the added ones are read.
  const auto from = std::lower_bound(positions_.begin(), positions_.end(), position);
  const auto past = std::lower_bound(from, positions_.end(), position + removed);
  const auto kept = positions_.erase(from, past);
  for (auto p = kept; p != positions_.end(); ++p) *p += added - removed;
  std::vector<int> inserted;
  Scan(position, position + added, inserted);
  positions_.insert(positions_.begin() + (kept - positions_.begin()), inserted.begin(), inserted.end());
  length_ += added - removed;
}

void TObjectPositions::Scan(int from, int to, std::vector<int>& into) const {
  to = std::min(to, document_->characterCount());
  if (to - from <= kShortRange) {
    for (int p = std::max(0, from); p < to; ++p)
      if (document_->characterAt(p) == QChar::ObjectReplacementCharacter) into.push_back(p);
    return;
  }
  // Longer ranges are read a fragment at a time, each one copied once.
  for (QTextBlock b = document_->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int start = f.position(), end = start + f.length();
      if (end <= from || start >= to) continue;
      const QString text = f.text();
      for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0; i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
        const int p = start + int(i);
        if (p >= from && p < to) into.push_back(p);
      }
    }
  }
}
