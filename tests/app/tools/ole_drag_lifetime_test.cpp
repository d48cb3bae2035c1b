// A branch drag whose file is written while events run: the drag may end,
// and the system delete its data, before the file is complete. The answer
// still reaches the receiver, the document stays as it was, and the drag's
// files go once the drag is over. Meant to run under AddressSanitizer too.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "platform/drag_launcher.h"
#include "platform/drag_notice.h"
#include "platform/escape_poller.h"
#include "platform/exchange_folder.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/own_temp_folder.h"

namespace {

// Owns the drag's data as the system's drag does, and deletes it when told
// the drag is over.
class TOwningDragLauncher : public TDragLauncher {
 public:
  Qt::DropAction Exec(QWidget*, std::unique_ptr<QMimeData> data) override {
    data_ = std::move(data);
    QMimeData* raw = data_.get();
    return onDrag ? onDrag(*raw) : Qt::CopyAction;
  }
  void EndDrag() { data_.reset(); }
  bool HoldsData() const { return data_ != nullptr; }

  std::function<Qt::DropAction(QMimeData&)> onDrag;

 private:
  std::unique_ptr<QMimeData> data_;
};

// An event pass during the export: at the chosen poll the drag ends (its
// data is deleted), or Esc is pressed.
class TPollsDuringExport : public TEscapePoller {
 public:
  explicit TPollsDuringExport(TOwningDragLauncher& launcher) : launcher_(launcher) {}
  bool PeekEscapeKey(QWidget*) override {
    ++polls;
    if (polls == endDragAt) launcher_.EndDrag();
    return polls == escapeAt;
  }
  int polls = 0;
  int endDragAt = 0;
  int escapeAt = 0;

 private:
  TOwningDragLauncher& launcher_;
};

// Every file in the drag folders of the exchange folder, one a line.
std::string DragFiles() {
  QStringList files;
  QDir exchange(QString::fromStdString(TExchangeFolder::DefaultPath()));
  for (const QFileInfo& drag : exchange.entryInfoList({"drag-*"}, QDir::Dirs))
    for (const QFileInfo& file : QDir(drag.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
      files << file.filePath();
  return files.join('\n').toStdString();
}

QByteArray FileBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OleDragLifetimeTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    source_ = folder_ + "source.ozt";
    {
      TDocBuilder doc(Dvk(), source_);
      doc.Item("a").Title("Big").Attach("big.bin", big_, DVK_PACK_STORED);
      doc.Item("a\\b").Title("Below");
      doc.Item("c").Title("Other");
      doc.Save();
    }
    saved_ = FileBytes(source_);
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    ASSERT_TRUE(form.OpenDocument(source_, false, false, false));
    QApplication::processEvents();
    auto found = form.MyTreeView1->findItems("Big", Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    ASSERT_TRUE(form.SelectNode(found.first()));
  }
  // The document in the window and on the disk is as it was.
  void ExpectSourceUnchanged() {
    EXPECT_FALSE(form_->Dvk()->dvk_ismodified(form_->Document()));
    form_->MyTreeView1->expandAll();
    EXPECT_EQ(Outline(form_->MyTreeView1), "Big\n  Below\nOther\n");
    EXPECT_EQ(FileBytes(source_), saved_);
  }

  // Bytes that no packing makes smaller, so the branch file is as large.
  const std::string big_ = [] {
    std::string bytes(3 << 20, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) c = char((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
  }();
  std::string source_;
  QByteArray saved_;
  OwnTempFolder temp_;
  TOwningDragLauncher launcher_;
  TScopedDragLauncher scopedLauncher_{launcher_};
  TPollsDuringExport poller_{launcher_};
  TScopedEscapePoller scopedPoller_{poller_};
};

TEST_F(OleDragLifetimeTest, TheDragEndingWhileItsFileIsWrittenStillAnswersTheReceiver) {
  QList<QUrl> urls;
  launcher_.onDrag = [&](QMimeData& data) {
    // A receiver in another program asks for the files; the drag ends at the
    // first event pass of the export.
    poller_.endDragAt = 1;
    urls = data.urls();
    EXPECT_FALSE(launcher_.HoldsData()) << "the data went while the file was written";
    return Qt::CopyAction;
  };
  ASSERT_TRUE(form_->StartBranchDrag());
  EXPECT_GE(poller_.polls, 1);
  ASSERT_EQ(urls.size(), 1);
  const QString file = urls.front().toLocalFile();
  // The receiver reads a complete document holding the branch.
  TStructStorageDocument* copy = Dvk().dvk_open(QFile::encodeName(file).constData(), true, nullptr);
  ASSERT_NE(copy, nullptr) << "a complete document";
  Dvk().dvk_close(copy);
  EXPECT_GT(QFileInfo(file).size(), qint64(big_.size()));
  ExpectSourceUnchanged();

  // Its files stay while the sender waits for a drop notice, beside the
  // sender's word that they are written; the wait's end leaves them to a
  // receiver still reading, and the window's end takes them.
  ASSERT_NE(form_->DropNoticeWaiting(), nullptr);
  const std::string word = QFileInfo(file).dir().filePath(kDragFilesStateName).toStdString();
  EXPECT_EQ(DragFiles(), word + "\n" + file.toStdString());
  EXPECT_EQ(FileBytes(word), "ready\n");
  form_->EndDropNoticeWait();
  EXPECT_EQ(DragFiles(), word + "\n" + file.toStdString());
  ExpectSourceUnchanged();
  form_.reset();
  EXPECT_EQ(DragFiles(), "");
}

TEST_F(OleDragLifetimeTest, AnExportCutShortOffersNothingAndLeavesNoFile) {
  QList<QUrl> urls{QUrl("file:///not-asked")};
  launcher_.onDrag = [&](QMimeData& data) {
    poller_.escapeAt = 1;
    urls = data.urls();
    // Asked again: the same refusal, without a second export.
    EXPECT_TRUE(QByteArray(data.data("text/uri-list")).isEmpty());
    return Qt::IgnoreAction;
  };
  ASSERT_TRUE(form_->StartBranchDrag());
  EXPECT_EQ(poller_.polls, 1);
  EXPECT_TRUE(urls.isEmpty()) << "the drop is refused";
  EXPECT_EQ(DragFiles(), "");
  ExpectSourceUnchanged();
}

}  // namespace
