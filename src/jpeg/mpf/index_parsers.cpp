/*
 * Adapts the generic TIFF parsers to the MP index by giving the MP Entry tag a node whose child is
 * the entries parser. The classes also pass kMultiPictureChanged upwards when the entry is
 * modified or when a whole directory or index is removed.
 */
#include "jpeg/mpf/index_parsers.h"

#include "jpeg/mpf/entries_parser.h"
#include "tiff/entries/block_entry_node.h"

namespace cux::jpeg {
namespace {

class CuxMpEntryBlockNode : public tiff::CuxIFDEntryBlockNode {
 public:
  using CuxIFDEntryBlockNode::CuxIFDEntryBlockNode;

 protected:
  Ref<Block> CreateChildParser() override {
    return CreateChildParserByClsid(ClassId::MPEntryDataBlockParser);
  }

  /// Only a tag that is new takes the entries of another index as an object.
  void SetValueFromParser(CuxVariant_i& value) override {
    // With a child in place, or a value that is no object, the general handling applies.
    if (child_ || ShapeOf(value).type != VariantType::Object) {
      return tiff::CuxIFDEntryBlockNode::SetValueFromParser(value);
    }
    const Ref<Block> entries = ObjectOf<Block>(value);
    Require(dynamic_cast<CuxMPEntryDataBlockParser*>(entries.Get()), ParseResultUnexpectedClass);
    // The records must be in the index's byte order before they are streamed, because the stream
    // carries raw bytes without any mark of their order.
    Check(entries->SetByteOrder(owner_.Order()));
    ReplaceChild(*ObjectToStream(*entries));
  }

  void MarkModified() override {
    CuxIFDEntryBlockNode::MarkModified();
    Check(owner_.NotifyValue(kMultiPictureChanged));
  }
};

}  // namespace

Result CuxMPFTIFFParaser::RemoveAt(CuxPathBlockList_i* path) {
  const Result result = CuxTIFFParser::RemoveAt(path);
  // Removing something inside the index also succeeds, but leaves `removed_` unset and sends no
  // notice from here.
  return Succeeded(result) && removed_ ? host_.NotifyValue(kMultiPictureChanged) : result;
}

Result CuxMPFIFDBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  const Result result = CuxIFDBlockParser::RemoveAt(path);
  return Succeeded(result) && Removed() ? parent_.NotifyValue(kMultiPictureChanged) : result;
}

std::unique_ptr<tiff::CuxIFDEntryNode> CuxMPFIFDBlockParser::CreateEntryNode(u16 tag) {
  if (tag == Key::MpEntry) return std::make_unique<CuxMpEntryBlockNode>(*this, tag);
  return std::make_unique<tiff::CuxIFDEntryNode>(*this, tag);
}

}  // namespace cux::jpeg
