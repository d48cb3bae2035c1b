#include "tools/print_file_output.h"

#include <sys/stat.h>

#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>

#include "common/user_file_writer.h"
#include "foundation/disk_write_text.h"
#include "platform/exception.h"
#include "platform/text_kinds.h"

// The writer's file as a device for Qt's PDF engine, which writes in small
// pieces and looks at no result: the pieces are gathered and written in
// larger ones, and after the first write that fails nothing more is
// written, so the failure that Commit reports is the first one.
class TUserFileDevice : public QIODevice {
 public:
  explicit TUserFileDevice(TUserFileWriter& writer) : writer_(writer) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  // Writes what is gathered; false once any write has failed.
  bool Flush() {
    if (ok_ && !pending_.isEmpty()) ok_ = writer_.Write(pending_.constData(), size_t(pending_.size()));
    pending_.clear();
    return ok_;
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (!ok_) return -1;
    pending_.append(data, size);
    if (pending_.size() >= kPiece && !Flush()) return -1;
    return size;
  }

 private:
  static constexpr qsizetype kPiece = 4096;
  TUserFileWriter& writer_;
  QByteArray pending_;
  bool ok_ = true;
};

TPrintFileOutput::TPrintFileOutput(QPrinter& printer) : printer_(printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
  chosen_ = printer.outputFileName();
  const std::string target = ChosenFileTarget(PathFromUi(chosen_));
  struct stat st {};
  hadFile_ = ::lstat(target.c_str(), &st) == 0;
  writer_ = std::make_unique<TUserFileWriter>();
  if (!writer_->Begin(target.c_str(), TUserFileWriter::kMayCreate))
    throw EFileError(UserFileFailureText(target, writer_->Error()));
  file_ = std::make_unique<TUserFileDevice>(*writer_);
}

TPrintFileOutput::~TPrintFileOutput() = default;

QPagedPaintDevice& TPrintFileOutput::Device() {
  if (!writer_) return printer_;
  if (!pdf_) {
    pdf_ = std::make_unique<QPdfWriter>(file_.get());
    pdf_->setPdfVersion(printer_.pdfVersion());
    pdf_->setResolution(printer_.resolution());
    pdf_->setPageLayout(printer_.pageLayout());
    pdf_->setTitle(printer_.docName());
    pdf_->setCreator(printer_.creator());
  }
  return *pdf_;
}

TUserFileWriter* TPrintFileOutput::WrittenFile() {
  if (!writer_) return nullptr;
  // The device holds back the last piece until it is flushed.
  if (!file_->Flush()) throw EFileError(UserFileFailureText(PathFromUi(chosen_), writer_->Error()));
  return writer_.get();
}

void TPrintFileOutput::Commit() {
  if (!writer_) return;
  if (!file_->Flush() || !writer_->Commit())
    throw EFileError(UserFileFailureText(PathFromUi(chosen_), writer_->Error()));
}
