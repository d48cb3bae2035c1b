#pragma once
// A window's caption as a desktop's title bar shows it. The headless
// platform draws no frame, so the bar is drawn here the way window managers
// draw theirs: the caption in bold beside an icon and three buttons, cut
// short in the middle ("Remo...pecial") when the window is too narrow.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

// The room beside the icon and the minimise, maximise and close buttons.
constexpr int kTitleBarFurniture = 24 + 3 * 28;

inline QFont TitleBarFont() {
  QFont font = QApplication::font();
  font.setBold(true);
  return font;
}

// Whether the window's caption shows whole in its title bar.
inline bool CaptionShowsWhole(const QWidget& window) {
  return QFontMetrics(TitleBarFont()).horizontalAdvance(window.windowTitle().trimmed()) <=
         window.width() - kTitleBarFurniture;
}

// The window rendered below its title bar.
inline QImage WithTitleBar(QWidget& window) {
  const QImage body = window.grab().toImage();
  const QFontMetrics metrics(TitleBarFont());
  const int barHeight = metrics.height() + 10;
  QImage shot(body.width(), body.height() + barHeight, QImage::Format_RGB32);
  shot.fill(QColor(60, 60, 70));
  QPainter p(&shot);
  p.drawImage(0, barHeight, body);
  p.setPen(Qt::white);
  p.setFont(TitleBarFont());
  const int room = std::max(0, body.width() - kTitleBarFurniture);
  p.drawText(QRect(24, 0, room, barHeight), Qt::AlignVCenter | Qt::AlignLeft,
             metrics.elidedText(window.windowTitle().trimmed(), Qt::ElideMiddle, room));
  for (int i = 0; i < 3; ++i) p.drawRect(body.width() - (i + 1) * 28 + 6, 5, 16, barHeight - 10);
  return shot;
}
