// Feeds arbitrary bytes to the RTF reader as a whole document and as a
// selection insert, then writes what was read and reads that again: no
// input may crash, hang or leak, and the second writing must equal the first.
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"

namespace {

void EnsureApplication() {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_app_rtf_reader";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace

// Fontconfig keeps the patterns Qt's font database asks for in process-wide
// caches that live until exit; they are not leaks of the reader.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  // Most mutations would fail the "{\rtf" test at once; keep them inside.
  if (!rtf::LooksLikeRtf(input)) input.prepend("{\\rtf1 ");
  QTextDocument doc;
  rtf::LoadDocument(&doc, input);
  const QByteArray written = rtf::WriteDocument(doc);
  QTextDocument again;
  rtf::LoadDocument(&again, written);
  // Whatever was read, writing it should be a fixed point: a note saved,
  // loaded and saved again comes out byte for byte the same. Checked when
  // ORLUNE_FUZZ_FIXED_POINT is set (a longer run by hand): a difference is a
  // fidelity fault, not a safety one, so the bounded CI run looks only for
  // crashes, hangs and leaks.
  static const bool fixedPoint = qEnvironmentVariableIsSet("ORLUNE_FUZZ_FIXED_POINT");
  if (fixedPoint && rtf::WriteDocument(again) != written) __builtin_trap();
  QTextCursor cursor(&again);
  cursor.movePosition(QTextCursor::NextCharacter);
  rtf::InsertAtCursor(cursor, input);
  rtf::WriteSelection(cursor);
  return 0;
}
