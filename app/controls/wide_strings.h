#pragma once
// Lists of UTF-16 lines. TWideStrings has the string-list operations with a
// UTF-16 form of each text operation; TWideRichEditStrings presents the
// paragraphs of a rich-text editor as its lines and loads and saves the
// editor's content as rich text or plain text.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/my_rich_edit_types.h"

class QIODevice;
class TMyCustomRichEdit;

// Turns the bytes of a stream into the bytes the editor reads, and back.
// The plain form passes them through; an owner may register other forms by
// file extension.
class TConversion {
 public:
  virtual ~TConversion() = default;
  // Up to `maxBytes` bytes from the stream, converted; empty at the end.
  virtual QByteArray ConvertReadStream(QIODevice& stream, int maxBytes);
  // Writes the bytes converted; returns false when the stream refuses them.
  virtual bool ConvertWriteStream(QIODevice& stream, const QByteArray& bytes);
};

// Text in the OEM code page (IBM437) on the stream, ANSI text in the editor.
class TOEMConversion : public TConversion {
 public:
  QByteArray ConvertReadStream(QIODevice& stream, int maxBytes) override;
  bool ConvertWriteStream(QIODevice& stream, const QByteArray& bytes) override;
};

using TConversionFactory = std::function<std::unique_ptr<TConversion>()>;

// Puts a format at the head of the process-wide list, so a later
// registration of an extension wins. The extension is taken without its dot.
void RegisterConversionFormat(const TConversionFactory& converter, const std::string& ext, bool plain);
template <class T>
void RegisterConversionFormat(const std::string& ext, bool plain) {
  RegisterConversionFormat([] { return std::unique_ptr<TConversion>(new T); }, ext, plain);
}
struct TConversionFormat {
  TConversionFactory ConverterClass;
  std::string FileExtension;
  bool IsPlainText = false;
};
// The entry for a file name's extension, from the head; null when none.
const TConversionFormat* FindConversionFormat(const std::string& fileName);

class TWideStrings {
 public:
  virtual ~TWideStrings() = default;

  void Assign(const TWideStrings& source);

  virtual void SetUpdateState(bool updating) {}
  virtual int GetCount() const = 0;
  int Count() const { return GetCount(); }
  virtual int GetCapacity() const { return GetCount(); }
  virtual void SetCapacity(int) {}
  virtual void Put(int index, const std::string& s);
  virtual void WidePut(int index, const QString& s);
  virtual void PutObject(int index, intptr_t object) {}
  virtual intptr_t GetObject(int index) const { return 0; }
  virtual std::string Get(int index) const;
  virtual QString WideGet(int index) const = 0;
  virtual std::string GetText() const;
  virtual QString WideGetText() const;
  virtual void SetText(const std::string& text);
  virtual void WideSetText(const QString& text);
  virtual uint16_t GetCodePage() const { return 0; }
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int Add(const std::string& s);
  virtual int WideAdd(const QString& s);
  virtual int AddObject(const QString& s, intptr_t object);
  virtual void AddStrings(const TWideStrings& strings);
  virtual int IndexOf(const std::string& s) const;
  virtual int WideIndexOf(const QString& s) const;
  virtual void Insert(int index, const std::string& s);
  virtual void WideInsert(int index, const QString& s) = 0;
  // Through the one reader of user files, up to richtext::kMaxTextFileBytes;
  // EFileError naming the file and the reason when it is not read.
  virtual void LoadFromFile(const std::string& fileName);
  // The bytes read from fileName, loaded as LoadFromFile loads them.
  virtual void LoadFromFileBytes(const std::string& fileName, const QByteArray& bytes);
  virtual void LoadFromStream(QIODevice& stream);
  virtual void SaveToStream(QIODevice& stream);

  void BeginUpdate();
  void EndUpdate();
  bool Equals(const TWideStrings& other) const;
  int IndexOfObject(intptr_t object) const;
  void InsertObject(int index, const std::string& s, intptr_t object);
  void WideInsertObject(int index, const QString& s, intptr_t object);

 private:
  int updateDepth_ = 0;
};

class TWideRichEditStrings : public TWideStrings {
 public:
  explicit TWideRichEditStrings(TMyCustomRichEdit* owner) : owner_(owner) {}

  TRichStreamFormat StreamFormat() const { return streamFormat_; }
  void SetStreamFormat(TRichStreamFormat v) { streamFormat_ = v; }
  TRichStreamModes StreamMode() const { return streamMode_; }
  void SetStreamMode(TRichStreamModes v) { streamMode_ = v; }
  void SetChangeNotification(bool enable);

  void SetUpdateState(bool updating) override;
  int GetCount() const override;
  void WidePut(int index, const QString& s) override;
  QString WideGet(int index) const override;
  void WideSetText(const QString& text) override;
  uint16_t GetCodePage() const override;
  void Clear() override;
  void Delete(int index) override;
  void WideInsert(int index, const QString& s) override;
  void AddStrings(const TWideStrings& strings) override;
  void LoadFromFileBytes(const std::string& fileName, const QByteArray& bytes) override;
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) override;

 private:
  int LineIndex(int line) const;
  int LineLength(int start) const;
  bool LoadBytes(const QByteArray& bytes, bool rich, bool unicode, bool selection);
  // Runs io (a load or save of fileName) in the format the file's name asks
  // for; the stream format is put back however io ends.
  void InFileFormat(const std::string& fileName, const std::function<void()>& io);
  // The converter set for streaming, else a plain one made in own.
  TConversion& StreamConverter(std::unique_ptr<TConversion>& own);
  // Whether streaming reads and writes rich text rather than plain text.
  bool StreamsRichText() const;

  TMyCustomRichEdit* owner_;
  TRichStreamFormat streamFormat_ = sfDefault;
  TRichStreamModes streamMode_;
  std::unique_ptr<TConversion> streamConverter_;
};
