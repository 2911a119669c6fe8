#include "tiff/directories/raw_ifd_parsers.h"

#include <algorithm>

#include "tiff/entries/embedded_entries.h"
#include "tiff/writing/rebuilt_writer.h"

namespace cux::tiff {
namespace {

/// Moves the XMP entry of a list, if it has one, to the end of `packets`.
void MoveXmp(EntryList& entries, EntryList& packets) {
  const auto xmp = std::ranges::find(entries, Tag::Xmp, &CuxIFDEntryNode::Tag);
  if (xmp == entries.end()) return;
  packets.push_back(*xmp);
  entries.erase(xmp);
}

}  // namespace

/// Writes each directory with its values but the XMP packet, which WritePackets writes behind the
/// chain, last first. All are written in the order of the first.
class CuxIFDBlockParserZR2::ChainFirstWriter : public RebuiltWriter {
 public:
  ChainFirstWriter(CuxStream_i& stream, u64 base, ByteOrder order)
      : RebuiltWriter(stream, base), target_{stream, base, order} {}

  std::optional<u32> Write(CuxMetaBlockParser& directory) override {
    if (directory.Removed()) return std::nullopt;
    auto& ifd = dynamic_cast<CuxIFDBlockParserZR2&>(directory);
    ifd.RequireMovable();
    EntryList entries = ifd.RebuiltEntries();
    ifd.WriteDirectory(target_, entries);
    MoveXmp(entries, packets_);
    WriteValues(target_, entries);
    return static_cast<u32>(ifd.LatestOffset());
  }

  void WritePackets() {
    std::ranges::reverse(packets_);
    WriteValues(target_, packets_);
  }

 private:
  TiffTarget target_;
  EntryList packets_;
};

std::unique_ptr<CuxIFDEntryNode> RawIfdParser::CreateEntryNode(u16 tag) {
  if (tag == Tag::Xmp) return std::make_unique<CuxIFDEntryRawBlockNode>(*this, tag);
  return CuxIFDBlockParser::CreateEntryNode(tag);
}

EntryList RawIfdParser::InValueOrder(EntryList entries) const {
  const auto xmp = std::ranges::find(entries, Tag::Xmp, &CuxIFDEntryNode::Tag);
  if (xmp != entries.end()) std::rotate(xmp, xmp + 1, entries.end());
  return entries;
}

Result CuxIFDBlockParserZR2::GetWriteLayout(u16* layout) {
  return ParserBoundary([&] {
    u16& result = Required(layout);
    LoadAllEntries();
    const CuxImageData* image = Next() ? CreateImageData() : nullptr;
    const bool image_first = image && image->StoredOffset() <= next_offset_;
    result = image_first ? kZr2ImageFirst : kZr2ChainFirst;
  });
}

Result CuxIFDBlockParserZR2::WriteImageFirst(CuxStream_i* stream, u64 base, u32* written_offset) {
  // That is the layout of a rebuild, which this class does not offer by WriteAt.
  return CuxMetaBlockParser::WriteAt(stream, base, written_offset);
}

Result CuxIFDBlockParserZR2::WriteChainFirst(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    if (written_offset) *written_offset = 0;
    ChainFirstWriter writer(Required(stream), base, byte_order_);
    const u32 first = WriteChain(writer);
    if (written_offset) *written_offset = first;
    writer.WritePackets();
  });
}

u64 CuxIFDBlockParserZR2::ChainFirstSize() {
  u64 size = 0;
  EntryList packets;
  for (CuxMetaBlockParser* directory = this; directory; directory = directory->Next()) {
    if (directory->Removed()) continue;
    EntryList entries = dynamic_cast<CuxIFDBlockParserZR2&>(*directory).RebuiltEntries();
    size = AlignEven(size) + DirectorySize(entries.size());
    MoveXmp(entries, packets);
    size = EndOfValues(size, entries);
  }
  std::ranges::reverse(packets);
  return EndOfValues(size, packets);
}

}  // namespace cux::tiff
