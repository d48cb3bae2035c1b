#pragma once
// Printing into a file through the one writer of users' files: the printer
// writes into the writer's own file, which takes the chosen name only once
// the job has ended, so a job that fails or is cut short leaves an earlier
// file of that name whole.

#include <QString>
#include <memory>

class QPrinter;
class TUserFileWriter;

class TPrintFileOutput {
 public:
  // Nothing for a printer that prints on paper. A file that may not be
  // written (an open document, a write-protected file ...) raises the
  // message that names it.
  explicit TPrintFileOutput(QPrinter& printer);
  // The printer gets the chosen name back; an uncommitted file goes.
  ~TPrintFileOutput();
  TPrintFileOutput(const TPrintFileOutput&) = delete;
  TPrintFileOutput& operator=(const TPrintFileOutput&) = delete;

  // After the job has ended: the file takes the chosen name. Raises the
  // message when it cannot.
  void Commit();

  // The file being written, for a step that mends what the printer wrote
  // before it takes its name; null for paper.
  TUserFileWriter* Writer() const { return writer_.get(); }
  const QString& ChosenName() const { return chosen_; }

 private:
  QPrinter& printer_;
  QString chosen_;
  std::unique_ptr<TUserFileWriter> writer_;
};
