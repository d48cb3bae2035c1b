#pragma once
// The label a reader sees before a list paragraph: the number of its item
// counted from the list's start, in the list's style, with the text around
// it. Qt 6.4 draws every list from 1, so the label is worked out here from
// what the document keeps.
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "controls/list_numbers.h"
#include "controls/rich_text_properties.h"

namespace rtf_test {

// "" for a paragraph outside lists, "•" for a bullet.
inline QString LabelOf(const QTextBlock& block) {
  const QTextList* list = block.textList();
  if (!list) return {};
  const QTextListFormat f = list->format();
  const int start = f.hasProperty(richtext::kNumberingStart) ? f.intProperty(richtext::kNumberingStart) : 1;
  const int n = start + list->itemNumber(block);
  QString number;
  switch (f.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return QStringLiteral("\u2022");
    case QTextListFormat::ListLowerAlpha: number = list_numbers::Letters(n); break;
    case QTextListFormat::ListUpperAlpha: number = list_numbers::Letters(n).toUpper(); break;
    case QTextListFormat::ListLowerRoman: number = list_numbers::Roman(n); break;
    case QTextListFormat::ListUpperRoman: number = list_numbers::Roman(n).toUpper(); break;
    default: number = QString::number(n); break;
  }
  return f.numberPrefix() + number + f.numberSuffix();
}

// The labels of all list paragraphs, in order.
inline QStringList Labels(const QTextDocument& doc) {
  QStringList labels;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.textList()) labels << LabelOf(b);
  return labels;
}

}  // namespace rtf_test
