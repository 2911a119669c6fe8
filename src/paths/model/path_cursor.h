#pragma once

#include "cux/path.h"
#include "runtime/types.h"

namespace cux {

/// The cursor operations of a path list, over its GetCount and GetAt.
template <class Base>
class WithPathCursor : public Base {
 public:
  bool MoveFirst() override {
    cursor_ = 0;
    return true;
  }

  bool MoveEnd() override {
    cursor_ = this->GetCount();
    return true;
  }

  bool MoveTo(u64 index) override {
    if (!IsNotEmpty() || index > this->GetCount()) return false;
    cursor_ = index;
    return true;
  }

  BlockInfo_i* Next() override {
    BlockInfo_i* element = this->GetAt(cursor_);
    if (element) ++cursor_;
    return element;
  }

  BlockInfo_i* Current() override { return this->GetAt(cursor_); }
  BlockInfo_i* Prev() override { return cursor_ == 0 ? nullptr : this->GetAt(--cursor_); }
  u64 GetCurrentIndex() override { return IsNotEmpty() ? cursor_ : 0; }
  bool IsNotEmpty() override { return this->GetCount() != 0; }

 private:
  u64 cursor_ = 0;
};

}  // namespace cux
