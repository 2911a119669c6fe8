#pragma once

#include "paths/interfaces/parser_interfaces.h"
#include "runtime/object/weak_link.h"

namespace cux {

/// The way up from a parser or node. Without a parent, notices succeed and go nowhere.
class ParentLink : public WeakLink<CuxBaseParsePrivate_i> {
 public:
  using WeakLink::operator=;

  Result NotifyChange(u16 code, bool flag) const {
    return Get() ? PlainSuccess(Get()->NotifyChange(code, flag)) : ResultOk;
  }

  Result NotifyValue(u32 value) const {
    return Get() ? PlainSuccess(Get()->NotifyValue(value)) : ResultOk;
  }

  Result NoteReleasedRoom(const ReleasedRoom& room) const {
    return Get() ? PlainSuccess(Get()->NoteReleasedRoom(room)) : ResultOk;
  }

  /// Without a parent, nothing is known.
  Result FindReleasedRoom(ReleasedRoom* room) const {
    if (Get()) return PlainSuccess(Get()->FindReleasedRoom(room));
    if (room) room->runs.clear();
    return ResultOk;
  }
};

/// Gives a block or a hosted root its parent and the parent's format code.
template <class Child>
void AttachChild(Child& child, u32 format_code, CuxBaseParsePrivate_i* parent) {
  Check(child.SetFormatCode(format_code));
  if (parent) Check(child.SetParent(parent));
}

}  // namespace cux
