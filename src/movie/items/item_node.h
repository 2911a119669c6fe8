#pragma once

#include "movie/items/data_node.h"

namespace cux::movie {

/// The selectors of the 'ilst' element at which a path has ended.
const MetaILstBlockInfo_i& SelectorsBeforeCursor(CuxPathBlockList_i* path);

/// An item of the item list. Its box type is the number of its key, and it holds a 'data' box for
/// each locale and perhaps an 'itif' and a 'name' box. It goes with its last 'data' box.
///
/// An item whose children cannot be read hides only its own values: it is carried as bytes, and
/// every request for its children answers what is wrong with them.
class CuxAtomItemListStructureNode : public NodeFace<CuxBaseAtomItemListStructureNodePrivate_i> {
 public:
  using Values = std::vector<CuxAtomItemListDataNode*>;

  /// An item may overrun its list, but no child of it starts at or behind `list_end`.
  explicit CuxAtomItemListStructureNode(u32 key_index = 0, LocaleTables tables = {},
                                        u64 list_end = kNoLimit);

  Result InitNew(u32) override { return ParseResultNotImplemented; }
  Result Init(u32, u32, CuxStream_i*) override { return ParseResultNotImplemented; }
  Result GetPayloadSize(u64*) override { return ParseResultNotImplemented; }
  Result GetSize(u64*) override { return ParseResultNotImplemented; }
  Result WriteTo(CuxStream_i*) override { return ParseResultNotImplemented; }
  Result GetOffsetOf(CuxPathBlockList_i*, u32*, bool*) override {
    return ParseResultNotImplemented;
  }
  Result SetFormatCode(u32) override { return ParseResultNotImplemented; }
  Result SetParent(CuxBaseParsePrivate_i*) override { return ParseResultNotImplemented; }

  Result ParseItem(CuxStream_i* stream, LocaleTable* countries, LocaleTable* languages) override;
  Result ParseItemNoLocale(CuxStream_i* stream) override;
  Result WriteItemTo(CuxStream_i* target) override { return NodeFace::WriteTo(target); }
  Result GetItemSize(u64* size) override { return NodeFace::GetSize(size); }
  Result GetItemIndex(u32* key_index) override;
  Result SetItemIndex(u32 key_index) override;
  Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) override;
  Result FindData(const char16_t* country, const char16_t* language,
                  std::vector<u32>* found) override;

  Result Get(const Address& address, CuxVariant_i& value) override;
  Result Set(const Address& address, CuxVariant_i& value, u64 limit) override;
  Result Erase(const Address& address, u64 limit) override;
  Result List(const Address& address, CuxVariant_i& names) override;
  bool Has(const Address& address) override;
  void Load() override { children_.Load(); }

  ChangeFlags Flags() override;
  bool Changed() override { return flags_.Any() || children_.Changed(); }
  Ref<Status> MakeStatus() override;
  void TakeStatus(Status& status) override;

  u64 PayloadSize() override;
  void Patch(CuxStream_i& stream) override;
  void Forget(Drop how) override;

  /// Whether its last child reaches beyond the end of the list. Whatever came to lie behind the
  /// item within the list would then pass for a part of that child.
  bool OverhangsList() const { return overhangs_list_; }

  void UseTables(const LocaleTables& tables);
  /// The 'data' boxes that suit a locale, in order.
  Values FindValues(const LocaleSelector& locale);
  void AddValue(CuxVariant_i& value, const LocaleSelector& locale, u64 limit);
  /// Sets all of the given boxes, or none.
  void SetValues(const Values& boxes, CuxVariant_i& value, u64 limit);
  void RemoveValues(const Values& boxes, u64 limit);

 protected:
  Result Parse() override;
  void StartEmpty() override { children_ = {}; }
  void WritePayload(const Sink& sink) override;
  Ref<BoxNode> NewOfKind() override;

 private:
  /// An item that overruns its list is written without the bytes that it claims of other boxes.
  bool IsAsStored() {
    return stream_ && !children_.Changed() && header_.EndsBy(list_end_) && !grows_to_last_child_;
  }
  u64 Spare(u64 limit) const { return SpareOf(limit, children_.Size()); }
  /// The stored payload as far as it lies within the list.
  Extent KeptPayload() const;
  BoxNode* FindItemChild(const Step& step) const;
  Result SetInNewChild(const Step& step, CuxVariant_i& value, u64 limit);
  Ref<CuxAtomItemListDataNode> NewValueBox(CuxVariant_i& value) const;
  void AddChild(Ref<BoxNode> child, u64 limit);
  void RemoveIfValueless();

  BoxList children_;
  LocaleTables tables_;
  u64 list_end_;
  /// Its last child reaches into the item behind it, whose bytes an edit of the list may change.
  /// It is written whole, as it lies within the list.
  bool grows_to_last_child_ = false;
  bool overhangs_list_ = false;
  /// Why the children could not be read, if they could not.
  Result unreadable_ = ResultOk;
};

}  // namespace cux::movie
