#pragma once
// A file drop target: the control it is registered on takes a drag only when
// a handler for what is dragged is set. Anything else is refused before the
// control's own handling sees it, so Qt's item views never copy dropped rows
// into themselves: such a row would have no entry behind it.

#include <QMimeData>
#include <QObject>
#include <functional>

class QWidget;

class TDropTarget : public QObject {
  Q_OBJECT
 public:
  // (data, action) -> the drop was taken
  using TDropHandler = std::function<bool(const QMimeData& data, Qt::DropAction action)>;
  using TCanDrop = std::function<bool(const QMimeData& data)>;

  // Watches the control and, for a scroll area, its viewport; owned by the
  // control. With no handler set every drag is refused.
  explicit TDropTarget(QWidget* control);
  ~TDropTarget() override;

  TCanDrop canDrop;
  TDropHandler onDrop;

  // Handlers that need the point (in the viewport's coordinates for a scroll
  // area) and the keys held; each, when set, takes the place of the plain one.
  // (data, point, keys, action to propose) -> the drag may drop here
  using TDragOver =
      std::function<bool(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys, Qt::DropAction& action)>;
  // (data, point, keys) -> the drop was taken
  using TDropAt = std::function<bool(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys)>;
  TDragOver onDragOver;
  std::function<void()> onLeave;
  TDropAt onDropAt;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Takes(const QMimeData* data) const;
  QPoint PointOf(QObject* watched, const QPointF& at) const;
  QWidget* control_;
  QWidget* viewport_ = nullptr;
};
