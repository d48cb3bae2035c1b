// Composing the print document from the outline: titles and their empty
// paragraphs, indents by depth, notes keeping their own formats, the whole
// outline without a selection, and an empty staging document after Esc or
// an item that cannot be reached.
#include "tools/print_compose.h"

#include <QTextBlock>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "platform/escape_poller.h"
#include "support/escape_poller_double.h"
#include "support/print_fixture.h"
#include "tools/user_cancel.h"

namespace {

struct TParagraph {
  QString text;
  qreal indent;
  Qt::Alignment alignment;
  qreal spaceBefore;
};

std::vector<TParagraph> Paragraphs(const TMyCustomRichEdit& edit) {
  std::vector<TParagraph> out;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    out.push_back({b.text(), b.blockFormat().leftMargin(), b.blockFormat().alignment(), b.blockFormat().topMargin()});
  return out;
}

qreal Points(int pt) { return richtext::TwipsToPx(pt * 20); }

class PrintComposeTest : public PrintTest {
 protected:
  // A parent with two children; the second child's child has a centred note
  // with space before its paragraph and an indent of its own.
  std::string MakeSmall() {
    const std::string path = folder_ + "small.ozt";
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Parent").Notes(FormattedNote("parent note"));
    doc.Item("0\\1").Title("First child");
    doc.Item("0\\2").Title("Second child");
    doc.Item("0\\2\\3")
        .Title("Grandchild")
        .Notes("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\pard\\qc\\sb240\\li1440 Centred note\\par}");
    doc.Save();
    return path;
  }
  TMyCustomRichEdit* Compose() { return PreparePrintSource(*form_, Dialog().StagingEdit(), &Dialog()); }
};

TEST_F(PrintComposeTest, TitlesOnlyAreParagraphsWithEmptyOnesAfterAndIndentsByDepth) {
  OpenWith(MakeSmall());
  ConfigOptions.print.PrintSel = kPrintTitlesOnly;
  TMyCustomRichEdit* source = Compose();
  ASSERT_EQ(source, Dialog().StagingEdit());
  const auto p = Paragraphs(*source);
  // Four titles, each followed by an empty paragraph, and the document's
  // last paragraph.
  ASSERT_EQ(p.size(), 9u);
  const char* titles[] = {"Parent", "First child", "Second child", "Grandchild"};
  const int levels[] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[size_t(2 * i)].text, titles[i]);
    EXPECT_EQ(p[size_t(2 * i)].indent, Points(15 * levels[i])) << titles[i];
    EXPECT_EQ(p[size_t(2 * i + 1)].text, "");
  }
  QTextCursor c(source->document());
  c.setPosition(1);
  EXPECT_EQ(c.charFormat().fontPointSize(), 10);  // "Verdana,10,0x000000"
}

TEST_F(PrintComposeTest, NotesFollowTheirTitleAtItsIndentKeepingTheirOwnFormats) {
  OpenWith(MakeSmall());
  ConfigOptions.print.PrintSel = kPrintBranch;
  ConfigOptions.print.NodeFont = "Arial,14,0x0000FF,Bold";
  const auto p = Paragraphs(*Compose());
  std::vector<QString> texts;
  for (const auto& x : p) texts.push_back(x.text);
  // No empty paragraph before the first title; one before and after every
  // later one, besides the paragraph each note or empty title ends with.
  const std::vector<QString> expected = {"Parent",
                                         "",
                                         "Plain bold, italic, red: parent note",
                                         "",
                                         "",
                                         "First child",
                                         "",
                                         "",
                                         "",
                                         "Second child",
                                         "",
                                         "",
                                         "",
                                         "Grandchild",
                                         "",
                                         "Centred note"};
  ASSERT_GE(texts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << i;
  // A level-2 item's note stands 30 points further in than in the editor
  // (its own indent of an inch kept), keeps its centring and its space
  // before.
  const TParagraph& note = p[15];
  EXPECT_EQ(note.indent, Points(30) + richtext::TwipsToPx(1440));
  EXPECT_EQ(note.alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(note.spaceBefore, richtext::TwipsToPx(240));
  // The parent's note paragraph keeps level 0 when the next title comes.
  EXPECT_EQ(p[2].indent, 0);
  QTextCursor c(Dialog().StagingEdit()->document());
  c.setPosition(1);
  EXPECT_EQ(c.charFormat().fontPointSize(), 14);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST_F(PrintComposeTest, EmptyTitleNoSelectionEmptyOutlineAndEditorText) {
  TMainForm& form = OpenWith(MakeSmall());
  ConfigOptions.print.PrintSel = kPrintTitlesOnly;
  form.MyTreeView1->topLevelItem(0)->child(0)->setText(0, QString());
  form.SelectNode(nullptr);
  form.MyTreeView1->setCurrentItem(nullptr);
  ASSERT_EQ(form.SelectedNode(), nullptr);
  // No selection: the whole outline.
  const auto p = Paragraphs(*Compose());
  ASSERT_GE(p.size(), 4u);
  EXPECT_EQ(p[0].text, "Parent");
  EXPECT_EQ(p[2].text, "****");

  // The editor's text range composes nothing and prints the main editor.
  Dialog().ClearStagingDocument();
  ConfigOptions.print.PrintSel = kPrintEditorText;
  EXPECT_EQ(Compose(), form.MyRichEdit1);
  EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);

  // An empty outline composes nothing.
  ConfigOptions.print.PrintSel = kPrintEverything;
  form.MyTreeView1->clear();
  EXPECT_EQ(Compose(), Dialog().StagingEdit());
  EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);
}

TEST_F(PrintComposeTest, EscAndAnInaccessibleItemLeaveTheStagingDocumentEmpty) {
  const std::string path = folder_ + "locked.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Open").Notes(FormattedNote("open note"));
    doc.Item("0\\1").Title("Also open");
    doc.Item("0\\2").Title("Locked");
    doc.FolderPassword("0\\2", "fp").Save();
  }
  OpenWith(path);
  ConfigOptions.print.PrintSel = kPrintBranch;
  {
    TEscapeAfterPolls esc(2);
    TScopedEscapePoller scoped(esc);
    EXPECT_THROW(Compose(), EUserCancel);
    EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);
  }
  prompts_.AnswerPassword(QString(), false);  // the locked item's password: cancelled
  try {
    Compose();
    ADD_FAILURE() << "composed past an inaccessible item";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Inaccessible node!");
  }
  EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);
  // The next use composes again, up to the same item.
  prompts_.AnswerPassword("fp");
  Compose();
  EXPECT_TRUE(Dialog().StagingEdit()->document()->toPlainText().contains("Locked"));
}

TEST_F(PrintComposeTest, TopicIsTheItemTitleWhileTheEditorShowsItsNotes) {
  TMainForm& form = OpenWith(MakeSmall());
  __TMacroValues v;
  FillMacroValues(form, v);
  EXPECT_EQ(v.docPath, folder_ + "small.ozt");
  EXPECT_EQ(v.itemTitle, "Parent");
  EXPECT_EQ(v.topic, "Parent");
}

}  // namespace
