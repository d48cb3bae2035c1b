#pragma once
// The text of a footnote kept whole in a note, for a reader to see where the
// note shows only its mark.

#include <QByteArrayView>
#include <QString>

namespace rtf {

// The footnote's text from its group as read ({\footnote ...}, perhaps
// after the reference mark): its paragraphs trimmed, one a line, without
// the footnote's own number. Empty when the group holds no footnote.
QString FootnoteText(QByteArrayView group);

}  // namespace rtf
