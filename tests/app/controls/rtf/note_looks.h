#pragma once
// What the editor shows of a note, in the form flat_odt::Describe gives
// what LibreOffice shows: each paragraph's list kind, its text and its
// letters' bold, italic and size, so that the two compare as text.
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <vector>

#include "controls/rich_text_properties.h"
#include "flat_odt_looks.h"

namespace note_looks {

inline std::vector<flat_odt::Paragraph> Read(const QTextDocument& doc) {
  std::vector<flat_odt::Paragraph> paras;
  const double defaultSize = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    flat_odt::Paragraph p;
    if (const QTextList* list = b.textList())
      p.list = list->format().intProperty(richtext::kNumbering) == richtext::kNumberingBullet
                   ? QStringLiteral("bullet")
                   : QStringLiteral("number");
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      const QTextCharFormat f = frag.charFormat();
      p.text += frag.text();
      for (const QChar c : frag.text()) {
        if (!c.isLetterOrNumber()) continue;
        flat_odt::Letter l;
        l.c = c;
        l.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : doc.defaultFont().bold();
        l.italic = f.fontItalic();
        l.size = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize;
        p.letters.push_back(l);
      }
    }
    paras.push_back(p);
  }
  return paras;
}

}  // namespace note_looks
