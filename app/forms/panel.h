#pragma once
// TPanel: a plain area of the window with an optional caption and bevel, as
// the main window's panes, title strips and status panels are. The caption
// keeps accelerator semantics: "&&" shows one "&", a lone "&" shows nothing,
// so texts written for menus and panels read the same.

#include <QFrame>
#include <QString>
#include <functional>

class TPanel : public QFrame {
  Q_OBJECT

 public:
  enum TBevel { bvNone, bvLowered, bvRaised };

  explicit TPanel(QWidget* parent = nullptr, const QString& name = QString());

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The caption as shown.
  QString DisplayedCaption() const;
  void SetBevelOuter(TBevel bevel);
  TBevel BevelOuter() const { return bevel_; }
  // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; vertically centred.
  void SetAlignment(Qt::Alignment alignment);
  void SetCaptionColor(const QColor& color);
  QColor CaptionColor() const;
  // Repaints at once, also while the event loop is not running. A repaint
  // at once paints every changed part of the window, not just the panel, so
  // while the loop stays blocked the panels repaint at once at most every
  // ImmediateRepaintInterval(); a change in between is painted by the next
  // one, or by the loop when it runs again.
  void RepaintNow();
  static int ImmediateRepaintInterval();
  // Sets the interval in milliseconds (0: every call repaints at once) and
  // returns the previous one.
  static int SetImmediateRepaintInterval(int ms);

  std::function<void(QObject* sender)> OnResize;
  std::function<void(QObject* sender)> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  TBevel bevel_ = bvNone;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
};

// The text a caption shows: "&&" -> "&", other "&" dropped.
QString StripAccelerators(const QString& caption);
