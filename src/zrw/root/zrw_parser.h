#pragma once

#include <map>
#include <optional>

#include "paths/interfaces/parser_types.h"
#include "paths/model/path_step.h"
#include "paths/parsers/root_parser.h"
#include "paths/parsers/trailer_host.h"
#include "zrw/heap/image_prop_parser.h"

namespace cux::zrw {

/// A ZRW file: a container header, one heap, and perhaps the optional-data trailer. A save patches
/// the changed records where they lie; only the trailer can change its size.
class CuxZRWParser : public CuxRootParser {
 public:
  CuxZRWParser() : CuxRootParser(kFormatZrw) {}

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  /// A missing record of the top heap gives ParseResultNotFound.
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override;
  u32 GetParserType() override { return kZrwFileFormat; }
  /// Writes the file at the target's position; a target written from its start is cut behind it.
  Result Save(CuxStream_i* target) override;
  u32 GetFileFormat() override { return kZrwFileFormat; }
  u32 GetFileKind() override { return kFormatZrw; }
  /// The file is the whole stream, whatever its position and the base are.
  Result Open(CuxStream_i* stream, u64 base) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result GetSize32(u32* size) override;
  Result DropWriteRecords(Drop how) override;
  Result OpenOptionalData() override;

 private:
  /// The first record of each tag, by its place in the stream.
  using Directory = std::map<u32, Extent>;

  void Reset();
  void RequireOpen() const { Require(header_read_, ParseResultNotOpened); }
  const Directory& ScanDirectory();
  /// Null when there is no such record.
  Ref<Block> GetRecordParser(u32 tag);
  /// Hands a request to the trailer or the record that `step` names.
  template <class Request>
  Result OnChild(const PathStep& step, Request&& request);
  std::vector<std::u16string> ChildNames();

  u64 BodyLength();
  Ref<StagedStream> StageChanges();
  void WriteTrailer(CuxStream_i& staged);

  ByteOrder byte_order_ = kLittleEndian;
  std::optional<Directory> directory_;
  /// The one record that can change; the parsers of the others are made for each request.
  Ref<CuxImagePropBlockParser> properties_;
  /// Its bytes are also those of an image or of the directory, so it takes no edits.
  bool properties_entangled_ = false;
  TrailerHost optional_data_{*this};
};

}  // namespace cux::zrw
