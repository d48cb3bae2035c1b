#pragma once
// Enumerations, small sets and records shared by the rich-text editor, its
// attribute objects and its line list.

#include <cstdint>
#include <initializer_list>

#include "platform/window_messages.h"  // TMessage

// A set of enumerators (at most 32), like the class library's set types.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr TEnumSet& operator<<(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& operator>>(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr TEnumSet operator+(TEnumSet o) const {
    TEnumSet r;
    r.bits_ = bits_ | o.bits_;
    return r;
  }
  constexpr TEnumSet operator-(TEnumSet o) const {
    TEnumSet r;
    r.bits_ = bits_ & ~o.bits_;
    return r;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint32_t Bits() const { return bits_; }
  constexpr bool operator==(const TEnumSet&) const = default;

 private:
  static constexpr uint32_t Bit(E e) { return uint32_t(1) << unsigned(e); }
  uint32_t bits_ = 0;
};

enum TRichStreamFormat : uint8_t { sfDefault, sfRichText, sfPlainText };
enum TRichStreamMode : uint8_t { smSelection, smPlainRtf, smNoObjects, smUnicode };
using TRichStreamModes = TEnumSet<TRichStreamMode>;

enum TRichLangOption : uint8_t { rlAutoKeyboard, rlAutoFont, rlImeCancelComplete, rlImeAlwaysSendNotify };
using TRichLangOptions = TEnumSet<TRichLangOption>;

enum TRichSelection : uint8_t { stText, stObject, stMultiChar, stMultiObject };
using TRichSelectionType = TEnumSet<TRichSelection>;

enum TRichSearchType : uint8_t { stWholeWord, stMatchCase, stBackward, stSetSelection };
using TRichSearchTypes = TEnumSet<TRichSearchType>;

enum TUndoName : uint8_t { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Scroll bars of the editor; scoped, as ssNone is also a subscript style.
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A character range; cpMax -1 means "to the end of the text".
struct CHARRANGE {
  int cpMin = 0;
  int cpMax = 0;
  bool operator==(const CHARRANGE&) const = default;
};

// What an edit of protected text was trying to do is handed to
// OnProtectChangeEx as a TMessage (platform/window_messages.h) whose Msg is
// one of the codes below.

// Edit kinds reported in TMessage::Msg.
enum TEditMessage : unsigned {
  WM_KEYDOWN = 0x0100,
  WM_CHAR = 0x0102,
  WM_CUT = 0x0300,
  WM_PASTE = 0x0302,
  WM_CLEAR = 0x0303,
  WM_UNDO = 0x0304,
  EM_REPLACESEL = 0x00C2,
  EM_SETCHARFORMAT = 0x0444,
  WM_DROPFILES = 0x0233,
};
