#pragma once

#include <optional>

#include "paths/interfaces/parser_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/text_paths.h"
#include "runtime/io/source_writer.h"
#include "zr3/boxes/atom_parser.h"

namespace cux::zr3 {

/// The root of a ZR3 file: the whole stream as one list of boxes. A save never moves a top-level
/// box of a file that has tracks or a table of box offsets; it gives ParseResultTooLarge instead.
class CuxZRXParser : public WithRootTextPaths<Component<CuxRootBlockParsePrivate_i>> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  /// A save clears neither `modified` nor `removed`.
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override { return Save(target); }
  /// Without 'free' boxes.
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return 0; }
  u32 GetParserType() override { return kZr3FileFormat; }

  /// A target is written at its position; one written from its start is given the size of the file.
  Result Save(CuxStream_i* target) override;
  u32 GetFileFormat() override { return kZr3FileFormat; }
  u32 GetFileKind() override;
  u32 GetModelId() override;
  Result SetByteOrder(u32 /*order*/) override { return ParseResultNotImplemented; }
  u32 GetDetectedFileType() override { return detected_file_type_; }

  /// The file is always the whole stream.
  Result Open(CuxStream_i* stream, u64 base) override;
  Result GetModificationStatus(Status** /*out*/) override { return ParseResultNotImplemented; }
  Result SetModificationStatus(Status* /*status*/) override { return ParseResultNotImplemented; }

 private:
  Ref<CuxPathBlockList_i> ParseText(const char16_t* text) override;

  CuxZRXAtomParser& Boxes();
  /// Starts over with a tree that has read nothing.
  void Rebase(u64 file_size) noexcept;
  Result Serve(const Request& request);
  Result ServeWithValue(const Request& request);

  // A null target is the source.
  void SaveInPlace(CuxStream_i* target);
  void SaveAnew(CuxStream_i* target);

  Ref<CuxStream_i> stream_;
  std::optional<CuxZRXAtomParser> boxes_;
  SourceWriter source_writer_;
  u32 file_kind_ = kFormatZr3;
  u32 detected_file_type_ = kDetectedNone;
  bool modified_ = false;
  bool removed_ = false;
};

}  // namespace cux::zr3
