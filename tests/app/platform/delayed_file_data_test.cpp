// Files written when a receiver first asks for them: the data may be
// deleted while they are written (the drag ends as events run), and the
// asking call still gets its answer. Meant to run under AddressSanitizer too.
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "platform/delayed_file_data.h"

namespace {

TEST(DelayedFileDataTest, TheDataDeletedWhileItsFilesAreWrittenStillGivesTheList) {
  const QList<QUrl> planned{QUrl::fromLocalFile("/tmp/one.ozt"), QUrl::fromLocalFile("/tmp/two.txt")};
  for (const bool asBytes : {false, true}) {
    std::unique_ptr<TDelayedFileData> data;
    int runs = 0;
    data = std::make_unique<TDelayedFileData>(planned, [&] {
      ++runs;
      data.reset();
      return true;
    });
    TDelayedFileData* raw = data.get();
    if (asBytes)
      EXPECT_EQ(raw->data("text/uri-list"), planned[0].toEncoded() + "\r\n" + planned[1].toEncoded() + "\r\n");
    else
      EXPECT_EQ(raw->urls(), planned);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(data, nullptr);
  }
}

}  // namespace
