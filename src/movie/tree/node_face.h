/*
 * Puts the common component interface on top of a BoxNode. Calls check their pointer arguments and
 * whether the node is bound, then run the tree operation inside ParserBoundary. Init or InitNew
 * has to succeed before the operations that go through OnBound do anything. Path operations pack
 * path and indexes into an Address, and edits from here start with kNoLimit, since no container
 * bounds them.
 */
#pragma once

#include "movie/interfaces/box_node_interfaces.h"
#include "movie/tree/box_parser.h"
#include "paths/parsers/answers.h"

namespace cux::movie {

/// A BoxNode as a component: answers the common operations of `Face`, a node interface.
template <class Face>
class NodeFace : public Component<Face>, public BoxNode {
 public:
  // Declared again because BoxNode has them as well as the component side: one definition in the
  // concrete class then serves callers of either base.
  Result QueryInterface(const GUID& iid, void** out) override = 0;
  u32 AddRef() override = 0;
  u32 Release() override = 0;

  Result InitNew(u32 type) override {
    return ParserBoundary([&] { Create(type); });
  }

  Result Init(u32 size_field, u32 type, CuxStream_i* stream) override {
    // The caller has already read both fields, so the stream must stand right behind them.
    return ParserBoundary([&] { return AttachBehind(size_field, type, Required(stream)); });
  }

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value, const u32* indexes,
                    u32 count) override {
    return OnLive([&] { return Get(At(path, indexes, count), *value); }, value);
  }

  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value, const u32* indexes,
                    u32 count) override {
    // OnBound, not OnLive: a removed box still gets the call, and the class's Set decides what
    // becomes of it.
    return OnBound([&] { return Set(At(path, indexes, count), *value, kNoLimit); }, value);
  }

  Result RemoveAt(CuxPathBlockList_i* path, const u32* indexes, u32 count) override {
    return OnLive([&] { return Erase(At(path, indexes, count), kNoLimit); });
  }

  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names, const u32* indexes,
                         u32 count) override {
    return OnLive([&] { return List(At(path, indexes, count), *names); }, names);
  }

  Result ExistsAt(CuxPathBlockList_i* path, bool* exists, const u32* indexes, u32 count) override {
    // An unbound or removed node answers false instead of failing, and its path is not looked at.
    return ParserBoundary(
        [&] { Required(exists) = IsBound() && !Removed() && Has(At(path, indexes, count)); });
  }

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override {
    return OnBound([&] { Flags().AssignToGiven(modified, size_changed, removed); });
  }

  Result LoadAll() override {
    return OnBound([&] { Load(); });
  }

  Result GetPayloadSize(u64* size) override {
    return OnBound([&] { *size = PayloadSize(); }, size);
  }

  Result GetSize(u64* size) override {
    return OnBound([&] { *size = Size(); }, size);
  }

  Result WriteTo(CuxStream_i* target) override {
    return OnBound([&] { WriteCopy(*this, *target); }, target);
  }

  Result WriteInPlace(CuxStream_i* stream) override {
    const auto patch = [&] {
      // Checked before the records are dropped, so a refused call leaves the node as it was. The
      // error code tells a container from a leaf.
      Require(KeepsPlace(), ChildParser() ? ParseResultNotFound : ParseResultNotOpened);
      Forget(Drop::All);
      if (Changed()) Patch(*stream);
    };
    return OnBound(patch, stream);
  }

  Result WriteAt(CuxStream_i* target, u64 base) override {
    return OnBound([&] { WriteRecorded(*this, *target, base); }, target);
  }

  Result Rebase(CuxStream_i* stream) override {
    // The position is worked out before attaching drops the write records. The header is read anew
    // there; if there is none, the node keeps its old binding.
    return OnBound([&] { return AttachAt(*stream, LatestPosition()); }, stream);
  }

  Result DropWriteRecords(Drop how) override {
    return OnBound([&] { Forget(how); });
  }

  Result IsRemoved(bool* removed) override {
    return ParserBoundary([&] { Required(removed) = IsBound() && Removed(); });
  }

  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override {
    return OnBound([&] { AnswerOffset(Locate(path), offset, found); }, offset, found);
  }

  Result GetModificationStatus(Status** out) override {
    return OnBound([&] { *out = MakeStatus().Detach(); }, out);
  }

  Result SetModificationStatus(Status* status) override {
    return OnBound([&] { TakeStatus(*status); }, status);
  }

  Result SetFormatCode(u32 code) override {
    // Needs no bound node, so the context can be set before Init.
    context_.format_code = code;
    return ResultOk;
  }

  Result SetParent(CuxBaseParsePrivate_i* parent) override {
    return ParserBoundary([&] { context_.parent = parent; });
  }

  CuxBaseAtomBlockParsePrivate_i* GetChildParser() override { return ChildParser(); }

  Result Clone(CuxUnknown_i** out) override {
    // Copy's own reference ends with this statement; the one that Query obtained is detached and
    // belongs to the caller.
    return OnBound([&] { *out = Query<CuxUnknown_i>(*Copy()).Detach(); }, out);
  }

 protected:
  /// Runs `body` if none of the `required` arguments is null and the node stands for a box.
  template <class Body, class... Arguments>
  Result OnBound(Body&& body, Arguments*... required) {
    // With no required arguments the fold is false, so the call goes on. A null argument is
    // reported even when the node is unbound.
    if ((!required || ...)) return ParseResultNullArgument;
    return IsBound() ? ParserBoundary(body) : ParseResultNotBound;
  }

 private:
  static Address At(CuxPathBlockList_i* path, const u32* indexes, u32 count) {
    // Without indexes the range is empty whatever the count says: null with a count of 3 gives two
    // null ends, and no arithmetic is done on null.
    return {path, {indexes, indexes ? indexes + count : indexes}};
  }

  template <class Body, class... Arguments>
  Result OnLive(Body&& body, Arguments*... required) {
    // Removal is tested after the binding, so an unbound node answers ParseResultNotBound and a
    // removed one ParseResultNotFound.
    return OnBound([&] { return Removed() ? ParseResultNotFound : body(); }, required...);
  }
};

}  // namespace cux::movie
