#pragma once
// TMySettings: a text settings document, an ordered list of lines in which
// each entry line holds a dotted name, two tabs, "=" and a value:
//
//   MainForm.left<TAB><TAB>=-1
//
// Lines are joined by CR LF, none after the last, and read with CR LF or LF
// line ends (what Linux editors write); bytes are stored as they
// are (no byte-order mark, no escaping). Lines that are no entry (comments,
// blank lines, entries of other versions) stay where they are and are
// written back unchanged. Nothing is parsed at load: every lookup splits
// the lines it passes. Names compare ignoring ASCII case; numbers are
// written and read in the C locale whatever the process locale is.

#include "common/dyna_data_array.h"
#include "common/my_str_list.h"
#include "common/my_string.h"
#include "common/obj_list.h"

class TMyStream;
struct TUserFileError;

class TMySettings {
 public:
  TMySettings();
  TMySettings(const TMySettings&) = delete;
  TMySettings& operator=(const TMySettings&) = delete;
  virtual ~TMySettings();

  // True and the value when an entry of that name exists (the first one).
  virtual bool FindValue(const char* fullKey, TMyString& value);
  // Replaces the first entry of that name in place, or appends one; false
  // only for an empty key.
  virtual bool SetValue(const char* fullKey, const char* value);
  virtual void Clear();
  // Writes the lines joined by CR LF; nothing for an empty document.
  virtual bool SaveToStream(TMyStream& stream);
  // Replaces the lines by the text from the stream's position to its end,
  // cut at every CR LF. False on a read error; the document is then empty.
  virtual bool LoadFromStream(TMyStream& stream);

  // False when the file cannot be opened (the lines stay as they were) or
  // cannot be read (the document is then empty). A caller must never store
  // a document over a file that failed to load.
  bool LoadFromFile(const char* path);
  // Writes the file through the writer of users' files: the old file stays
  // whole until the new one is. error (when given) says why it failed.
  bool SaveToFile(const char* path, TUserFileError* error = nullptr);

  // Typed access. A read that finds no entry answers false and leaves its
  // output untouched, so callers preset the default; every operation
  // answers false when section and key are both empty.
  bool ReadString(const char* section, const char* key, TMyString& value);
  bool ReadBool(const char* section, const char* key, bool& value);
  bool ReadInt(const char* section, const char* key, int& value);
  bool ReadFloat(const char* section, const char* key, double& value);
  bool WriteString(const char* section, const char* key, const char* value);
  bool WriteBool(const char* section, const char* key, bool value);
  bool WriteInt(const char* section, const char* key, int value);
  // "0x" and the 32-bit pattern in lowercase hexadecimal (colours, sizes).
  bool WriteColor(const char* section, const char* key, int value);
  // Six decimals, "15.000000".
  bool WriteFloat(const char* section, const char* key, double value);

  // Every line of the document in file order (case-sensitive list).
  TMyStrList lines;
};

// Hash table bucket: indexes of the entry lines whose names fall into it.
class _TSameHashValLink1 : public TDynaDataArrayBase<int> {
 public:
  _TSameHashValLink1();
};

// The hashed variant for the language texts: after every successful load a
// table of 2^9 buckets over the entry names makes a lookup split only the
// lines of one bucket. Writes keep the table in step.
class _TMySettingsWithHash : public TMySettings {
 public:
  _TMySettingsWithHash();
  ~_TMySettingsWithHash() override;

  bool FindValue(const char* fullKey, TMyString& value) override;
  bool SetValue(const char* fullKey, const char* value) override;
  void Clear() override;
  bool LoadFromStream(TMyStream& stream) override;

  // Drops the table; for bits in 2..20 builds one of 2^bits buckets.
  void BuildHash(int bits);
  int GetBits() const { return bits_; }

 private:
  void _DropHash();

  int bits_ = -1;
  TObjList<_TSameHashValLink1> table_;
};

// section + "." + key with every character of code 1..32 removed; false (and
// an empty out) when section and key are both empty.
bool MakeSettingsKey(const char* section, const char* key, TMyString& out);
// The entry line for a full key (cleaned once more) and a value. A line
// break in the value (an LF with any CRs before it) becomes one blank, so no
// value can cut its line in two. An empty key throws std::invalid_argument.
void BuildSettingsLine(const char* fullKey, const char* value, TMyString& out);
// The lines of a settings text: cut at every LF, a CR right before it
// dropped; a line end after the last line adds no empty line.
void SplitSettingsText(const char* text, TMyStrList& lines);
// The reader's rules: leading characters of code 1..32 skipped; empty, ";",
// "#" or "=" first, or no "=" at all: no entry. The name is the text before
// the first "=" without trailing blanks and control characters; the value
// is everything after it, unchanged.
bool SplitSettingsLine(const char* line, TMyString& name, TMyString& value);
// Bucket of a name: the sum of its bytes as signed 8-bit values, kept to the
// low bits after each step. ASCII letters are folded to lower case first,
// so a name is found in its bucket whatever its letter case.
int SettingsKeyHash(const char* text, int bits);

// The typed value conversions (also used by the configuration's tests).
bool SettingsTextToBool(const char* value);
int SettingsTextToInt(const char* value);
double SettingsTextToFloat(const char* value);
