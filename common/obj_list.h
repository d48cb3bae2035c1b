#pragma once
// TObjList: a list of pointers to objects with virtual destructors. When it
// owns its items it deletes every item it drops (clear, reset, replace,
// delete, destruction).

#include "common/auto_temp_state.h"
#include "common/dyna_data_array.h"

template <typename T>
class TObjList : public TDynaDataArrayBase<T*> {
  using Base = TDynaDataArrayBase<T*>;

 public:
  explicit TObjList(T* const* nullValue = nullptr, bool ownsItems = true, int growBy = 32)
      : Base(nullValue, growBy), ownsItems_(ownsItems) {}

  void Clear() override {
    if (ownsItems_) _DeleteAllItems();
    Base::Clear();
  }

  int Reset(bool freeMemory) override {
    if (ownsItems_) _DeleteAllItems();
    return Base::Reset(freeMemory);
  }

  // Storing the pointer a slot already holds frees nothing.
  bool SetAt(int index, T* const* value) override {
    T** slot = this->_GetPtr(index);
    if (!slot) return false;
    if (ownsItems_ && *slot != *value) DeleteItem(slot);
    return Base::SetAt(index, value);
  }

  bool DeleteAt(int index) override {
    if (ownsItems_) {
      T** slot = this->_GetPtr(index);
      if (!slot) return false;
      DeleteItem(slot);
    }
    return Base::DeleteAt(index);
  }

  ~TObjList() override {
    if (ownsItems_) _DeleteAllItems();
  }

  virtual void DeleteItem(T** slot) {
    T* item = *slot;
    *slot = nullptr;
    delete item;
  }

  // Removes one element, deleting its item only when freeItem is set.
  virtual bool RemoveAt(int index, bool freeItem) {
    TAutoTempState<bool> guard(&ownsItems_, freeItem);
    return DeleteAt(index);
  }

  bool GetOwnsItems() const { return ownsItems_; }
  // The item at index; null outside the list.
  T* Item(int index) const {
    T** p = this->_GetPtr(index);
    return p ? *p : nullptr;
  }
  // Appends item; returns its index.
  int AddItem(T* item) { return this->Add(&item); }

 protected:
  void _DeleteAllItems() {
    for (int i = 0; i < this->count_; ++i) DeleteItem(this->data_ + i);
  }

  bool ownsItems_;
};
