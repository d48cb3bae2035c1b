#include "controls/rtf/rtf_object_handler.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_footnotes.h"

namespace richtext {
namespace {

QString FieldText(const QTextFormat& format) { return format.stringProperty(kObjectClass); }

class ObjectHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  using QObject::QObject;

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    if (format.intProperty(kObjectKind) == kObjectField) {
      // As wide as its text, standing on the baseline like the text around.
      const QFontMetricsF metrics(format.toCharFormat().font());
      return QSizeF(std::max(1.0, metrics.horizontalAdvance(FieldText(format))), metrics.ascent());
    }
    QSizeF size = format.property(kObjectSizePx).toSizeF();
    if (size.width() < 1 || size.height() < 1) size = QSizeF(32, 32);
    return size;
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
    if (format.intProperty(kObjectKind) == kObjectFootnote && format.hasProperty(rtf::kFootnotePrintNumber)) {
      // On paper the mark is the number of the footnote's text below the note.
      painter->save();
      QFont font = painter->font();
      font.setPixelSize(std::max(6, int(rect.height() * 0.6)));
      painter->setFont(font);
      painter->drawText(rect, Qt::AlignHCenter | Qt::AlignTop,
                        QString::number(format.intProperty(rtf::kFootnotePrintNumber)));
      painter->restore();
      return;
    }
    if (format.intProperty(kObjectKind) == kObjectFootnote) {
      // A small raised mark where the footnote stands.
      painter->save();
      QFont font = painter->font();
      font.setPixelSize(int(rect.height() * 0.9));
      font.setBold(true);
      painter->setFont(font);
      painter->setPen(QColor(0, 90, 170));
      painter->drawText(rect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("*"));
      painter->restore();
      return;
    }
    if (format.intProperty(kObjectKind) == kObjectField) {
      const QTextCharFormat text = format.toCharFormat();
      painter->save();
      painter->setFont(text.font());
      // A field's name, which is not text of the note, in grey.
      painter->setPen(Qt::gray);
      painter->drawText(QPointF(rect.left(), rect.bottom()), FieldText(format));
      painter->restore();
      return;
    }
    const QImage preview = format.property(kObjectPreview).value<QImage>();
    if (!preview.isNull()) {
      painter->drawImage(rect, preview);
      return;
    }
    painter->save();
    painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter->setBrush(QColor(245, 245, 245));
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    QString label = format.stringProperty(kObjectClass);
    if (label.isEmpty())
      label = format.intProperty(kObjectKind) == kObjectPicture ? QStringLiteral("Picture") : QStringLiteral("Object");
    // The label is shortened to the box; a box too small for any of it
    // stays a plain frame.
    const QRectF inner = rect.adjusted(3, 2, -3, -2);
    QFont font = painter->font();
    qreal size = std::max(6.0, std::min(9.0, rect.height() / 3.0));
    font.setPointSizeF(size);
    while (size > 6.0 && QFontMetricsF(font).horizontalAdvance(label) > inner.width()) {
      size -= 0.5;
      font.setPointSizeF(size);
    }
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(label, Qt::ElideRight, inner.width());
    if ((shown == label || shown.size() >= 4) && metrics.height() <= inner.height()) {
      painter->setPen(Qt::darkGray);
      painter->drawText(inner, Qt::AlignCenter, shown);
    }
    painter->restore();
  }
};

}  // namespace

void EnsureObjectHandler(QTextDocument* document) {
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  if (layout->handlerForObject(kOpaqueObjectType)) return;
  // Owned by the document, so it lives as long as any layout drawing it.
  layout->registerHandler(kOpaqueObjectType, new ObjectHandler(document));
}

}  // namespace richtext

#include "rtf_object_handler.moc"
