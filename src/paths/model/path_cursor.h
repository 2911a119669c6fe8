#pragma once

#include "cux/path.h"
#include "runtime/types.h"

namespace cux {

/// The cursor operations of a path list, over the Count and ElementAt of `Self`, which derives from
/// this class. Every step of every request moves a cursor, so a list that holds its elements reads
/// them there without a virtual call.
template <class Self, class Base>
class WithPathCursor : public Base {
 public:
  bool MoveFirst() override {
    cursor_ = 0;
    return true;
  }

  bool MoveEnd() override {
    cursor_ = Count();
    return true;
  }

  bool MoveTo(u64 index) override {
    if (Count() == 0 || index > Count()) return false;
    cursor_ = index;
    return true;
  }

  BlockInfo_i* Next() override {
    BlockInfo_i* element = ElementAt(cursor_);
    if (element) ++cursor_;
    return element;
  }

  BlockInfo_i* Current() override { return ElementAt(cursor_); }
  BlockInfo_i* Prev() override { return cursor_ == 0 ? nullptr : ElementAt(--cursor_); }
  u64 GetCurrentIndex() override { return Count() != 0 ? cursor_ : 0; }
  bool IsNotEmpty() override { return Count() != 0; }

 private:
  u64 Count() { return static_cast<Self&>(*this).Count(); }
  BlockInfo_i* ElementAt(u64 index) { return static_cast<Self&>(*this).ElementAt(index); }

  u64 cursor_ = 0;
};

}  // namespace cux
