// Fields and pictures: the field group a run of text is the result of, and
// pictures written as hex data.

#include "controls/rtf/rtf_writer_internal.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>

namespace rtf {
namespace writing {

namespace {

// The instruction group of a link the program made, which has no field of
// its own yet: a HYPERLINK field with the address quoted.
QByteArray HyperlinkInstruction(const QString& address) {
  QByteArray out = "{\\*\\fldinst HYPERLINK \"";
  for (const char c : address.toUtf8()) {
    const uchar u = uchar(c);
    if (u < 0x20 || u >= 0x7F || c == '"') {
      out += QByteArray("%") + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    } else {
      if (c == '\\' || c == '{' || c == '}') out += '\\';
      out += c;
    }
  }
  out += "\"}";
  return out;
}

}  // namespace

FieldRef FieldOf(const QTextCharFormat& f) {
  if (f.hasProperty(kFieldInstruction))
    return FieldRef{f.property(kFieldInstruction).toByteArray(), f.intProperty(kFieldId)};
  if (f.isAnchor() && !f.anchorHref().isEmpty()) return FieldRef{HyperlinkInstruction(f.anchorHref()), 0};
  return {};
}

// Closes the field being written unless it is the one given, and opens
// the given one. A field never spans a paragraph mark here: the paragraph's
// properties are written outside every group.
void Writer::EnterField(const FieldRef& field) {
  if (field == field_) return;
  if (!field_.instruction.isEmpty()) {
    out_ += "}}";
    cur_ = outsideField_;
    sides_ = sidesOutsideField_;
    afterWord_ = false;
  }
  field_ = field;
  if (field.instruction.isEmpty()) return;
  outsideField_ = cur_;
  sidesOutsideField_ = sides_;
  out_ += "{\\field";
  out_ += field.instruction;
  out_ += "{\\fldrslt";
  afterWord_ = true;
}

// A field's placeholder text, from the fragment at it on, as far as the
// range: while it is the text the field showed, the field's group is written
// as read in its place and the iterator is left at its last fragment. A
// placeholder the user changed is written as the text it now is.
bool Writer::Placeholder(QTextBlock::iterator& it, int from, int to) {
  const QTextFragment first = it.fragment();
  const int id = CharOf(first).placeholder;
  const QTextCharFormat f = first.charFormat();
  QString shown;
  QTextBlock::iterator last = it;
  for (QTextBlock::iterator at = it; !at.atEnd() && CharOf(at.fragment()).placeholder == id; ++at) {
    const QTextFragment frag = at.fragment();
    const int fs = std::max(frag.position(), from), fe = std::min(frag.position() + frag.length(), to);
    if (fs < fe) shown += frag.text().mid(fs - frag.position(), fe - fs);
    last = at;
  }
  if (shown != f.stringProperty(kFieldPlaceholderText)) return false;
  EnterField({});
  int codePage = 0;
  const CharState state = StateOf(f, &codePage);
  CharChanges(state);
  QByteArray group = f.property(kFieldPlaceholder).toByteArray();
  // A reader that computes the field (LibreOffice) draws its text in the
  // look of the field's result, and without one in the paragraph's plain
  // look: text in a look of its own gets its text as the result too.
  CharState plain;
  plain.font = 0;
  plain.lang = state.lang;
  plain.rtl = state.rtl;
  static const QRegularExpression kEmptyResult(QStringLiteral("\\{\\\\fldrslt[^{}]*\\}"));
  if (!(state == plain) && group.endsWith("}}")) {
    group = QString::fromLatin1(group).remove(kEmptyResult).toLatin1();
    out_ += group.chopped(1);
    out_ += "{\\fldrslt ";
    afterWord_ = false;
    Text(shown, codePage, false);
    out_ += "}}";
  } else {
    out_ += group;
  }
  afterWord_ = false;
  it = last;
  return true;
}

void Writer::Picture(const QTextImageFormat& f) {
  QByteArray data = f.property(kPictureData).toByteArray();
  int format = f.intProperty(kPictureFormat);
  const QImage image = doc_.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
  if (data.isEmpty() || (format != kPicturePng && format != kPictureJpeg)) {
    if (image.isNull()) {
      Literal(' ');
      return;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    format = kPicturePng;
  }
  QSize px = f.property(kPictureSizePx).toSize();
  if (px.isEmpty()) px = image.size();
  const QSize scale = f.hasProperty(kPictureScale) ? f.property(kPictureScale).toSize() : QSize(100, 100);
  QSize goal = f.property(kPictureGoalTwips).toSize();
  if (f.hasProperty(QTextFormat::ImageWidth) && scale.width() > 0)
    goal.setWidth(int(std::lround(f.width() * kTwipsPerPixel * 100.0 / scale.width())));
  if (f.hasProperty(QTextFormat::ImageHeight) && scale.height() > 0)
    goal.setHeight(int(std::lround(f.height() * kTwipsPerPixel * 100.0 / scale.height())));
  if (goal.width() <= 0) goal.setWidth(PxToTwips(px.width()));
  if (goal.height() <= 0) goal.setHeight(PxToTwips(px.height()));
  out_ += format == kPictureJpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
  out_ += "\\picw" + QByteArray::number(px.width()) + "\\pich" + QByteArray::number(px.height());
  out_ += "\\picwgoal" + QByteArray::number(goal.width()) + "\\pichgoal" + QByteArray::number(goal.height());
  if (f.hasProperty(kPictureScale))
    out_ += "\\picscalex" + QByteArray::number(scale.width()) + "\\picscaley" + QByteArray::number(scale.height());
  out_ += "\r\n";
  const qsizetype start = out_.size();
  out_.resize(start + data.size() * 2 + (data.size() / 64 + 1) * 2);
  char* dst = out_.data() + start;
  for (qsizetype i = 0; i < data.size(); ++i) {
    *dst++ = kHex[uchar(data[i]) >> 4];
    *dst++ = kHex[uchar(data[i]) & 15];
    if (i % 64 == 63 || i + 1 == data.size()) {
      *dst++ = '\r';
      *dst++ = '\n';
    }
  }
  out_.resize(dst - out_.data());
  out_ += '}';
  afterWord_ = false;
}

}  // namespace writing
}  // namespace rtf
