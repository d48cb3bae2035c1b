#include "tools/print_file_output.h"

#include <QPrinter>

#include "common/user_file_writer.h"
#include "foundation/disk_write_text.h"
#include "platform/exception.h"
#include "platform/text_kinds.h"

TPrintFileOutput::TPrintFileOutput(QPrinter& printer) : printer_(printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
  chosen_ = printer.outputFileName();
  const std::string target = ChosenFileTarget(PathFromUi(chosen_));
  writer_ = std::make_unique<TUserFileWriter>();
  if (!writer_->Begin(target.c_str(), TUserFileWriter::kMayCreate))
    throw EFileError(UserFileFailureText(target, writer_->Error()));
  printer.setOutputFileName(UiFromPath(writer_->WritingPath()));
}

TPrintFileOutput::~TPrintFileOutput() {
  if (writer_) printer_.setOutputFileName(chosen_);
}

void TPrintFileOutput::Commit() {
  if (!writer_) return;
  printer_.setOutputFileName(chosen_);
  if (!writer_->Commit()) throw EFileError(UserFileFailureText(PathFromUi(chosen_), writer_->Error()));
}
