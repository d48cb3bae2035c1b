#pragma once
// Printing into a file through the one writer of users' files. Qt's PDF
// engine drops a write that fails, so it never writes a file of its own:
// the job paints on a PDF writer set up as the printer is, into a device of
// the writer that keeps the first failed write. The file takes the chosen
// name only once the job has ended with every byte written, so a job that
// fails, is cut short or meets a full disk leaves an earlier file of that
// name whole, and a new name no file.

#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class TUserFileWriter;
class TUserFileDevice;

class TPrintFileOutput {
 public:
  // Nothing for a printer that prints on paper. A file that may not be
  // written (an open document, a write-protected file ...) raises the
  // message that names it.
  explicit TPrintFileOutput(QPrinter& printer);
  // An uncommitted file goes.
  ~TPrintFileOutput();
  TPrintFileOutput(const TPrintFileOutput&) = delete;
  TPrintFileOutput& operator=(const TPrintFileOutput&) = delete;

  // What the job paints on: the printer, or for a file the PDF writer, made
  // on first use with the printer's page layout, resolution, title and
  // creator as they are then.
  QPagedPaintDevice& Device();
  bool WritesFile() const { return writer_ != nullptr; }

  // After the painter has ended: the file takes the chosen name. Raises the
  // message that names the file when a write failed (a full disk says so)
  // or the file cannot take the name.
  void Commit();

  // After the painter has ended: the file being written, holding every byte
  // the printer wrote, for a step that mends it before it takes its name;
  // null for paper. Raises the message that names the file when a write
  // failed.
  TUserFileWriter* WrittenFile();
  const QString& ChosenName() const { return chosen_; }
  // Whether the chosen name held a file before the job: a failed job leaves
  // it as it was; else it leaves none.
  bool HadFile() const { return hadFile_; }

 private:
  QPrinter& printer_;
  QString chosen_;
  bool hadFile_ = false;
  std::unique_ptr<TUserFileWriter> writer_;
  std::unique_ptr<TUserFileDevice> file_;
  std::unique_ptr<QPdfWriter> pdf_;
};
