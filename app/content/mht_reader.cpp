#include "content/mht_reader.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/my_tools.h"
#include "common/private_file.h"
#include "platform/html_text.h"

namespace {

// One part that is no multipart: what it is and its still encoded body.
struct TLeafPart {
  QByteArray type;  // lower case, "text/html"
  QByteArray charset;
  QByteArray encoding;  // lower case, "base64"
  QByteArray location;
  QByteArray contentId;  // without the angle brackets
  QByteArray body;
};

struct THeader {
  QHash<QByteArray, QByteArray> fields;  // lower-case names
  QByteArray Field(const char* name) const { return fields.value(name).trimmed(); }
};

// The value of a parameter of a header field ("boundary" of
// 'multipart/related; boundary="x"'); empty when it has none.
QByteArray Parameter(const QByteArray& field, const char* name) {
  static const QRegularExpression param(QStringLiteral(";\\s*([A-Za-z0-9_.*-]+)\\s*=\\s*(\"([^\"]*)\"|[^;\\s]*)"));
  const QString text = QString::fromLatin1(field);
  for (auto it = param.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1).compare(QLatin1String(name), Qt::CaseInsensitive) != 0) continue;
    return (m.capturedLength(3) > 0 || m.captured(2).startsWith('"') ? m.captured(3) : m.captured(2)).toLatin1();
  }
  return {};
}

QByteArray MainType(const QByteArray& field) {
  const qsizetype semi = field.indexOf(';');
  return (semi < 0 ? field : field.left(semi)).trimmed().toLower();
}

class TMhtReader {
 public:
  TMhtReader(const TMhtLimits& limits) : limits_(limits) {}

  // Splits an entity (header and body) into its leaf parts; false when it
  // breaks a limit or a multipart has no boundary.
  bool Read(QByteArrayView entity, int depth) {
    if (depth > limits_.maxDepth) return false;
    THeader header;
    QByteArrayView body;
    if (!SplitHeader(entity, header, body)) return false;
    const QByteArray contentType = header.Field("content-type");
    const QByteArray type = contentType.isEmpty() ? QByteArray("text/plain") : MainType(contentType);
    if (type.startsWith("multipart/")) {
      const QByteArray boundary = Parameter(contentType, "boundary");
      if (boundary.isEmpty() || boundary.size() > 200) return false;
      std::vector<QByteArrayView> parts;
      if (!SplitMultipart(body, boundary, parts)) return false;
      for (QByteArrayView part : parts)
        if (!Read(part, depth + 1)) return false;
      return true;
    }
    if (++partCount_ > limits_.maxParts) return false;
    TLeafPart leaf;
    leaf.type = type;
    leaf.charset = Parameter(contentType, "charset");
    leaf.encoding = header.Field("content-transfer-encoding").toLower();
    leaf.location = header.Field("content-location");
    leaf.contentId = header.Field("content-id");
    if (leaf.contentId.startsWith('<') && leaf.contentId.endsWith('>'))
      leaf.contentId = leaf.contentId.mid(1, leaf.contentId.size() - 2);
    leaf.body = body.toByteArray();
    leaves_.push_back(std::move(leaf));
    return true;
  }

  std::vector<TLeafPart>& Leaves() { return leaves_; }

 private:
  bool SplitHeader(QByteArrayView entity, THeader& header, QByteArrayView& body) const {
    // The header ends at the first empty line; an entity without one is all
    // header.
    qsizetype end = -1, bodyStart = entity.size();
    if (entity.startsWith("\r\n")) {
      end = 0, bodyStart = 2;
    } else if (entity.startsWith("\n")) {
      end = 0, bodyStart = 1;
    } else {
      const qsizetype crlf = entity.indexOf("\r\n\r\n");
      const qsizetype lf = entity.indexOf("\n\n");
      if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        end = crlf, bodyStart = crlf + 4;
      } else if (lf >= 0) {
        end = lf, bodyStart = lf + 2;
      } else {
        end = entity.size();
      }
    }
    if (end > limits_.maxHeaderBytes) return false;
    body = entity.sliced(bodyStart);
    QByteArray name, value;
    auto flush = [&] {
      if (!name.isEmpty()) header.fields.insert(name.trimmed().toLower(), value);
      name.clear();
      value.clear();
    };
    for (QByteArrayView line : QByteArrayView(entity.first(end)).toByteArray().split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      if (line.isEmpty()) continue;
      if ((line.front() == ' ' || line.front() == '\t') && !name.isEmpty()) {
        value += ' ' + line.trimmed().toByteArray();
        continue;
      }
      flush();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      name = line.first(colon).toByteArray();
      value = line.sliced(colon + 1).trimmed().toByteArray();
    }
    flush();
    return true;
  }

  // The parts between the boundary lines; the preamble and the epilogue are
  // dropped. A missing closing line ends the last part at the end.
  static bool SplitMultipart(QByteArrayView body, const QByteArray& boundary, std::vector<QByteArrayView>& parts) {
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\n" + delimiter);
    if (at < 0) return false;
    if (at > 0 || body.at(0) == '\n') ++at;
    while (true) {
      qsizetype lineEnd = at + delimiter.size();
      if (body.sliced(lineEnd).startsWith("--")) return true;
      lineEnd = body.indexOf('\n', lineEnd);
      if (lineEnd < 0) return true;
      const qsizetype start = lineEnd + 1;
      qsizetype next = body.indexOf("\n" + delimiter, start - 1);
      const qsizetype stop = next < 0 ? body.size() : next;
      qsizetype partEnd = stop;
      if (partEnd > start && body.at(partEnd - 1) == '\r') --partEnd;
      parts.push_back(body.sliced(start, std::max<qsizetype>(partEnd - start, 0)));
      if (next < 0) return true;
      at = next + 1;
    }
  }

  const TMhtLimits& limits_;
  int partCount_ = 0;
  std::vector<TLeafPart> leaves_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray& in) {
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '\n') {  // soft line break
      i += 1;
    } else if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
      i += 2;
    } else if (i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
      out += char(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

QByteArray Decode(const TLeafPart& part) {
  if (part.encoding == "base64") return QByteArray::fromBase64(part.body);
  if (part.encoding == "quoted-printable") return DecodeQuotedPrintable(part.body);
  return part.body;
}

QString DecodeHtml(const QByteArray& bytes, const QByteArray& charset) {
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData());
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder legacy("windows-1252");
  return legacy.isValid() ? QString(legacy.decode(bytes)) : QString::fromLatin1(bytes);
}

// The plain file name a part's location names; empty when it names none
// that may become a disk name.
QString FileNameOf(const QByteArray& location) {
  QString name = QUrl::fromPercentEncoding(location);
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) name.truncate(cut);
  name = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  return MyTools::IsValidDiskName(name.toUtf8().constData()) ? name : QString();
}

// Gives each part a disk name of its own, unique ignoring letter case.
class TNamer {
 public:
  QString Take(QString name, const QByteArray& type) {
    if (name.isEmpty()) {
      const QString suffix = QMimeDatabase().mimeTypeForName(QString::fromLatin1(type)).preferredSuffix();
      name = QStringLiteral("part%1").arg(++unnamed_) + (suffix.isEmpty() ? QString() : "." + suffix);
    }
    QString unique = name;
    for (int n = 2; used_.contains(unique.toLower()); ++n) unique = QStringLiteral("%1-%2").arg(n).arg(name);
    used_.insert(unique.toLower());
    return unique;
  }

 private:
  QSet<QString> used_;
  int unnamed_ = 0;
};

// Writes a new private file whole; a failure is kept in failure.
bool WriteNew(const QString& path, const QByteArray& bytes, TMhtWriteFailure* failure) {
  const int err = WritePrivateFile(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
  if (err && failure) *failure = {path, err};
  return !err;
}

// The unpacked file a reference names (by its location, its location
// resolved against the referring part's, or "cid:"); empty for none.
QString LocalFileOf(QString value, const QUrl& base, const QHash<QString, QString>& local) {
  value = value.trimmed().replace(QLatin1String("&amp;"), QLatin1String("&"));
  QString found = local.value(value);
  if (found.isEmpty() && !value.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
    found = local.value(base.resolved(QUrl(value)).toString());
  return found;
}

// Text with each reference to an unpacked part written as the part's file
// name: in the page, its src, href and background attributes; in the page
// and in style sheets, every CSS url(), which is how pictures of a
// background or a list reach the view.
QString RewriteReferences(const QString& text, const QUrl& base, const QHash<QString, QString>& local, bool html) {
  static const QRegularExpression attribute(
      QStringLiteral("\\b(src|href|background)(\\s*=\\s*)(\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression cssUrl(QStringLiteral("\\burl\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s)\"']+))\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
  struct TReplacement {
    qsizetype start, end;
    QString file;
  };
  std::vector<TReplacement> replacements;
  const auto collect = [&](const QRegularExpression& pattern, std::initializer_list<int> valueGroups, bool escape) {
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      int group = 0;
      for (int g : valueGroups)
        if (m.capturedLength(g) > 0) group = g;
      if (group == 0) continue;
      const QString found = LocalFileOf(m.captured(group), base, local);
      if (found.isEmpty()) continue;
      const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(found));
      replacements.push_back({m.capturedStart(group), m.capturedEnd(group), escape ? HtmlEscaped(encoded) : encoded});
    }
  };
  if (html) collect(attribute, {4, 5, 6}, true);
  collect(cssUrl, {1, 2, 3}, false);
  std::sort(replacements.begin(), replacements.end(),
            [](const TReplacement& a, const TReplacement& b) { return a.start < b.start; });
  QString out;
  qsizetype from = 0;
  for (const TReplacement& r : replacements) {
    if (r.start < from) continue;  // inside a reference already written
    out += text.mid(from, r.start - from) + r.file;
    from = r.end;
  }
  return out + text.mid(from);
}

}  // namespace

QString UnpackMhtPage(const QString& archivePath, const QString& folder, const TMhtLimits& limits,
                      TMhtWriteFailure* failure) {
  if (failure) *failure = {};
  QFile file(archivePath);
  if (!file.open(QIODevice::ReadOnly) || file.size() > limits.maxArchiveBytes) return {};
  const QByteArray archive = file.read(limits.maxArchiveBytes + 1);
  if (archive.size() > limits.maxArchiveBytes) return {};

  TMhtReader reader(limits);
  if (!reader.Read(archive, 0)) return {};
  std::vector<TLeafPart>& leaves = reader.Leaves();
  auto pageIt = std::find_if(leaves.begin(), leaves.end(), [](const TLeafPart& p) { return p.type == "text/html"; });
  if (pageIt == leaves.end()) return {};

  TNamer namer;
  const QString pageName = namer.Take(QStringLiteral("index.html"), "text/html");
  const QUrl base(QString::fromUtf8(pageIt->location));
  QHash<QString, QString> local;  // reference -> unpacked file name
  int64_t unpacked = 0;
  // Every part is named before any is written, so that a style sheet's
  // url() can point at a part that comes after it.
  std::vector<QString> names(leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    const TLeafPart& part = leaves[i];
    if (&part == &*pageIt) continue;
    names[i] = namer.Take(FileNameOf(part.location), part.type);
    if (!part.location.isEmpty()) {
      const QString location = QString::fromUtf8(part.location);
      local.insert(location, names[i]);
      local.insert(base.resolved(QUrl(location)).toString(), names[i]);
    }
    if (!part.contentId.isEmpty()) local.insert("cid:" + QString::fromUtf8(part.contentId), names[i]);
  }
  for (size_t i = 0; i < leaves.size(); ++i) {
    TLeafPart& part = leaves[i];
    if (&part == &*pageIt) continue;
    QByteArray bytes = Decode(part);
    part.body.clear();
    if (part.type == "text/css") {
      const QUrl sheetBase = part.location.isEmpty() ? base : base.resolved(QUrl(QString::fromUtf8(part.location)));
      // A sheet that names no part keeps its bytes, and so its own encoding.
      const QString sheet = DecodeHtml(bytes, part.charset);
      const QString rewritten = RewriteReferences(sheet, sheetBase, local, false);
      if (rewritten != sheet) bytes = rewritten.toUtf8();
    }
    unpacked += bytes.size();
    if (unpacked > limits.maxUnpackedBytes) return {};
    if (!WriteNew(folder + "/" + names[i], bytes, failure)) return {};
  }
  const QByteArray pageBytes = Decode(*pageIt);
  if (unpacked + pageBytes.size() > limits.maxUnpackedBytes) return {};
  const QString page = RewriteReferences(DecodeHtml(pageBytes, pageIt->charset), base, local, true);
  const QString pagePath = folder + "/" + pageName;
  return WriteNew(pagePath, page.toUtf8(), failure) ? pagePath : QString();
}
