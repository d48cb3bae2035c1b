#pragma once
// The window that drags out (OLE drag on) through the launcher double, the
// presses and moves that start a drag, what the drag carries, and a
// receiving window in this process or in a second one.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <map>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "mainform/node_data.h"
#include "content/notes_store.h"
#include "platform/delayed_file_data.h"
#include "platform/drag_notice.h"
#include "platform/drop_notice_wait.h"
#include "platform/exchange_folder.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/drag_launcher_double.h"
#include "support/fixture_package.h"
#include "support/own_temp_folder.h"
#include "tools/branch_transfer.h"

inline void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

// What a receiver run in a second process is handed, by environment.
inline constexpr char kReceiverNotice[] = "ORLUNE_TEST_RECEIVER_NOTICE";
inline constexpr char kReceiverFile[] = "ORLUNE_TEST_RECEIVER_FILE";
inline constexpr char kReceiverDocument[] = "ORLUNE_TEST_RECEIVER_DOCUMENT";
inline constexpr char kReceiverExchange[] = "ORLUNE_TEST_RECEIVER_EXCHANGE";
inline constexpr char kReceiverPlannedFiles[] = "ORLUNE_TEST_RECEIVER_PLANNED_FILES";
// The file a receiver makes when it waits for the sender's word.
inline constexpr char kReceiverWaiting[] = "ORLUNE_TEST_RECEIVER_WAITING";

class OleDragTest : public DocumentsTest {
 protected:
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build) {
    const std::string path = folder_ + "source.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.MyTreeView1->expandAll();
    QApplication::processEvents();
    return form;
  }
  TTreeNode* Find(const QString& text) {
    auto found = form_->MyTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Presses on the item and moves by (dx, dy) with the button held; whether
  // a drag ran.
  bool PressAndMove(TTreeNode* item, int dx, int dy) {
    QWidget* viewport = form_->MyTreeView1->viewport();
    const QPoint at = form_->MyTreeView1->visualItemRect(item).center();
    const int before = launcher_.Count();
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, at + QPoint(dx, dy), Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at + QPoint(dx, dy), Qt::NoButton);
    return launcher_.Count() > before;
  }
  bool PressAndMoveInList(const QPoint& at, int dx) {
    QWidget* viewport = form_->ListView1->ShownView()->viewport();
    const int before = launcher_.Count();
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, at + QPoint(dx, 0), Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::NoButton);
    return launcher_.Count() > before;
  }
  QStringList DraggedFiles() const {
    QStringList files;
    for (const QUrl& url : launcher_.last->urls()) files << url.toLocalFile();
    return files;
  }
  TDragNotice DragNotice() const {
    return ParseDragNotice(launcher_.last->data(kDragNoticeMime).toStdString()).value_or(TDragNotice{});
  }
  // The drop notice a receiver writes after it moved the data of the drag.
  static void WriteNoticeFor(const TDragNotice& drag, const std::string& instance, uint32_t itemId = 0) {
    TDragNotice drop = drag;
    drop.deleteSource = true;
    drop.instanceId = instance;
    drop.itemId = itemId;
    auto folder = TExchangeFolder::OpenDefault();
    ASSERT_TRUE(folder);
    ASSERT_TRUE(WriteDropNotice(*folder, drop));
  }
  static QStringList Rows(const TMainForm& form) {
    QStringList names;
    for (int i = 0; i < form.ListView1->RowCount(); ++i) names << form.ListView1->topLevelItem(i)->text(0);
    return names;
  }

  // Runs the test `test` of this program in a second process as the
  // receiving copy of the drag of data: it gets the drag's notice, the file
  // under fileKey, the path to leave its document at, and the sender's
  // exchange folder.
  static void StartReceiver(QProcess& receiver, const char* test, const QMimeData& data, const char* fileKey,
                            const QString& file, const QString& received) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kReceiverNotice, QString::fromUtf8(data.data(kDragNoticeMime)));
    env.insert(fileKey, file);
    env.insert(kReceiverDocument, received);
    env.insert(kReceiverExchange, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    receiver.setProcessEnvironment(env);
    receiver.start(QCoreApplication::applicationFilePath(),
                   {QString("--gtest_filter=OleDragTest.") + test, "--gtest_brief=1"});
  }

  // A second window, shown, with a document of its own holding one item
  // "Target".
  std::unique_ptr<TMainForm> OpenReceiver() {
    const std::string path = folder_ + "receiver.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("t").Title("Target");
      doc.Save();
    }
    auto receiver = std::make_unique<TMainForm>(nullptr, TMainFormStartup{});
    prompts_.asked.clear();
    EXPECT_TRUE(receiver->OpenDocument(path, false, false, false));
    receiver->resize(800, 600);
    receiver->show();
    QApplication::processEvents();
    return receiver;
  }

  OwnTempFolder temp_;
  TDragLauncherDouble launcher_;
  TScopedDragLauncher scoped_{launcher_};
};
