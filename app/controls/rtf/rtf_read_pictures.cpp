// Pictures and objects: the words of a picture and of an object, the
// pictures the document can draw, and the groups kept whole.

#include "controls/rtf/rtf_reader_internal.h"

#include <QCryptographicHash>

namespace rtf {
namespace reading {

// A picture's or an object's group, and the groups of an object's class
// and of its result.
void Reader::PictureDestination(Kw kw) {
  // There is one pict_ and one obj_, so a picture inside a picture or an object inside an object
  // is skipped. A picture inside an object is let in, as it can serve as the object's preview.
  switch (kw) {
    case Kw::Pict:
      // An opaque group is kept from its brace, so it must open there.
      // Of a shape's properties only its picture (pib) is one to show.
      if (pict_.active || stack_.empty() || !wordIsFirst_ ||
          (cur_.dest == Dest::ShapeInst && !shapes_.PropertyIs("pib"))) {
        SkipRestOfGroup();
        return;
      }
      if (cur_.dest == Dest::Text) DropContentOfGroup();
      pict_ = PictState{};
      pict_.active = true;
      pict_.depth = stack_.size();
      pict_.start = cur_.start;
      cur_.Own(Dest::Pict);
      return;
    case Kw::Object:
      if (obj_.active || stack_.empty() || cur_.dest != Dest::Text || !wordIsFirst_) {
        SkipRestOfGroup();
        return;
      }
      DropContentOfGroup();
      obj_ = ObjectState{};
      obj_.active = true;
      obj_.depth = stack_.size();
      obj_.start = cur_.start;
      cur_.Own(Dest::Object);
      return;
    case Kw::ObjClass:
      if (cur_.dest == Dest::Object) cur_.Own(Dest::ObjClass);
      return;
    case Kw::Result:
      if (cur_.dest == Dest::Object) cur_.Own(Dest::ObjResult);
      return;
    default: return;
  }
}

void Reader::PictureWord(Kw kw, int n) {
  switch (kw) {
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::EmfBlip:
    case Kw::WMetafile:
    case Kw::DiBitmap:
    case Kw::WBitmap:
    case Kw::MacPict: pict_.kind = int(kw); return;
    case Kw::PicW:
      pict_.picw = Clamp(n, 0, 100000);
      pict_.hasPicSize = true;
      return;
    case Kw::PicH:
      pict_.pich = Clamp(n, 0, 100000);
      pict_.hasPicSize = true;
      return;
    case Kw::PicWGoal:
      pict_.goalw = Clamp(n, 0, kMaxTwips);
      pict_.hasGoal = true;
      return;
    case Kw::PicHGoal:
      pict_.goalh = Clamp(n, 0, kMaxTwips);
      pict_.hasGoal = true;
      return;
    case Kw::PicScaleX:
      // The lower limit of 1 keeps a scale of 0 from making the picture vanish: \picscalex0 is
      // read as 1 percent.
      pict_.scalex = Clamp(n, 1, 1000);
      pict_.hasScale = true;
      return;
    case Kw::PicScaleY:
      pict_.scaley = Clamp(n, 1, 1000);
      pict_.hasScale = true;
      return;
    default: return;
  }
}

void Reader::ObjectWord(Kw kw, int n) {
  switch (kw) {
    case Kw::ObjEmb: obj_.kind = kObjectEmbedded; return;
    case Kw::ObjLink: obj_.kind = kObjectLinked; return;
    case Kw::ObjW: obj_.w = Clamp(n, 0, kMaxTwips); return;
    case Kw::ObjH: obj_.h = Clamp(n, 0, kMaxTwips); return;
    case Kw::ObjScaleX: obj_.scalex = Clamp(n, 1, 1000); return;
    case Kw::ObjScaleY: obj_.scaley = Clamp(n, 1, 1000); return;
    default: return;
  }
}

// The result is a null image for kinds not handled here, such as metafiles, and for data that does
// not load. FinishPicture then keeps the picture's group as an opaque object instead.
QImage Reader::DecodePicture(const PictState& p) const {
  QImage image;
  switch (Kw(p.kind)) {
    case Kw::PngBlip: image.loadFromData(p.data, "PNG"); break;
    case Kw::JpegBlip: image.loadFromData(p.data, "JPEG"); break;
    case Kw::DiBitmap: {
      // A device-independent bitmap is a BMP file without its 14-byte file
      // header; give it one to let the BMP reader draw it.
      if (p.data.size() < 40) break;
      const auto u32 = [&](int at) {
        return quint32(uchar(p.data[at])) | quint32(uchar(p.data[at + 1])) << 8 | quint32(uchar(p.data[at + 2])) << 16 |
               quint32(uchar(p.data[at + 3])) << 24;
      };
      const quint32 headerSize = u32(0);
      const quint32 bits = quint32(uchar(p.data[14])) | quint32(uchar(p.data[15])) << 8;
      quint32 colors = u32(32);
      // A colour count of 0 stands for the full palette at 8 bits or fewer, so 8 bits give 256
      // colours. Above 8 bits it means that there is no palette.
      if (colors == 0 && bits <= 8) colors = 1u << bits;
      if (headerSize > 124 || colors > 256) break;
      // The pixels follow both headers and a palette of 4 bytes a colour: 14 + 40 + 0 = 54 for 24
      // bits, 14 + 40 + 256 * 4 = 1078 for 8 bits. The limits above keep this sum small.
      const quint32 offset = 14 + headerSize + colors * 4;
      QByteArray file("BM", 2);
      const quint32 total = quint32(p.data.size()) + 14;
      // Size, reserved field and pixel offset are written with the low byte first. With "BM" they
      // make up the 2 + 3 * 4 = 14 bytes.
      for (quint32 v : {total, 0u, offset})
        for (int i = 0; i < 4; ++i) file.append(char((v >> (8 * i)) & 0xFF));
      file.append(p.data);
      image.loadFromData(file, "BMP");
      break;
    }
    default: break;
  }
  return image;
}

void Reader::FinishPicture() {
  pict_.active = false;
  const qsizetype end = tok_.Offset();
  const bool inResult = obj_.active;
  const QImage image = DecodePicture(pict_);
  if (inResult) {
    // The first picture of an object's result that can be drawn becomes its preview, and later
    // ones are ignored. None of them gets a run of its own, because FinishObject adds one run for
    // the whole object.
    if (obj_.preview.isNull()) obj_.preview = image;
    return;
  }
  if (stack_.empty()) return;
  GroupState& outer = stack_.back();
  // A shape's picture (pib) stands where the shape is anchored.
  if (outer.dest == Dest::ShapeInst)
    shapes_.Shown();
  else if (outer.dest != Dest::Text)
    return;
  // The run goes into the paragraph with the format around the picture.
  const CharState saved = cur_.chr;
  // The outer format has to be in place while content is begun and waiting bytes are flushed, so
  // that they do not take on formatting set inside the picture's group. The saved format is put
  // back right after.
  cur_.chr = outer.chr;
  BeginContent();
  FlushBytes();
  cur_.chr = saved;
  runOpen_ = false;
  const int sx = pict_.hasScale ? pict_.scalex : 100;
  const int sy = pict_.hasScale ? pict_.scaley : 100;
  QSizeF sizePx;
  if (pict_.hasGoal && pict_.goalw > 0 && pict_.goalh > 0)
    sizePx = QSizeF(TwipsToPx(pict_.goalw), TwipsToPx(pict_.goalh));
  else if (!image.isNull())
    sizePx = QSizeF(image.size());
  else
    sizePx = QSizeF(32, 32);
  // The scale applies to whichever size was chosen, the 32 by 32 placeholder included: a 200 by
  // 100 image without a goal size, at 50 percent both ways, becomes 100 by 50.
  sizePx = QSizeF(sizePx.width() * sx / 100.0, sizePx.height() * sy / 100.0);
  Run run;
  const Kw kind = Kw(pict_.kind);
  if (!image.isNull() && (kind == Kw::PngBlip || kind == Kw::JpegBlip)) {
    // The name comes from the bytes alone, so the same picture used twice has one name, whatever
    // its size in the text.
    const QString name = QStringLiteral("rtfpict:") +
                         QString::fromLatin1(QCryptographicHash::hash(pict_.data, QCryptographicHash::Md5).toHex());
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(sizePx.width());
    f.setHeight(sizePx.height());
    f.setProperty(kPictureFormat, kind == Kw::PngBlip ? int(kPicturePng) : int(kPictureJpeg));
    f.setProperty(kPictureData, pict_.data);
    // Size, goal and scale are recorded only if the stream gave them, so a scale of 100 used as a
    // default is not mistaken for one that was read.
    if (pict_.hasPicSize) f.setProperty(kPictureSizePx, QSize(pict_.picw, pict_.pich));
    if (pict_.hasGoal) f.setProperty(kPictureGoalTwips, QSize(pict_.goalw, pict_.goalh));
    if (pict_.hasScale) f.setProperty(kPictureScale, QSize(sx, sy));
    run.kind = Run::Image;
    run.image = image;
    run.format = f;
  } else {
    // The group's source is copied out of the input, from its start to where the tokenizer stands
    // now. A bitmap that could be drawn comes this way too, with its image passed along; only PNG
    // and JPEG become image runs.
    const QByteArray bytes(input_.data() + pict_.start, end - pict_.start);
    run.kind = Run::Object;
    run.format = MakeOpaqueObjectFormat(bytes, kObjectPicture, sizePx, {}, image);
  }
  run.chr = model_->Intern(outer.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

void Reader::FinishObject() {
  obj_.active = false;
  // An object is placed only when the group around it holds document text. It has been marked as
  // finished by then, so a later \object can start in any case.
  if (stack_.empty() || stack_.back().dest != Dest::Text) return;
  const qsizetype end = tok_.Offset();
  GroupState& outer = stack_.back();
  const CharState saved = cur_.chr;
  cur_.chr = outer.chr;
  BeginContent();
  FlushBytes();
  cur_.chr = saved;
  runOpen_ = false;
  QSizeF sizePx(TwipsToPx(obj_.w) * obj_.scalex / 100.0, TwipsToPx(obj_.h) * obj_.scaley / 100.0);
  // A size below one pixel in either direction is replaced as a whole, by the preview's size or
  // else by 64 by 48. The object's scale is not applied to that replacement.
  if (sizePx.width() < 1 || sizePx.height() < 1)
    sizePx = obj_.preview.isNull() ? QSizeF(64, 48) : QSizeF(obj_.preview.size());
  Run run;
  run.kind = Run::Object;
  run.format = MakeOpaqueObjectFormat(QByteArray(input_.data() + obj_.start, end - obj_.start), obj_.kind, sizePx,
                                      obj_.className, obj_.preview);
  run.chr = model_->Intern(outer.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

}  // namespace reading
}  // namespace rtf
