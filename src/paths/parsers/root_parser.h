#pragma once

#include <map>
#include <optional>

#include "paths/changes/placement.h"
#include "paths/changes/status.h"
#include "paths/parsers/parent_link.h"
#include "paths/parsers/room_ledger.h"
#include "paths/parsers/text_paths.h"
#include "runtime/io/source_writer.h"

namespace cux {

/// The Long at a path; nothing after any failure.
std::optional<u32> ReadLong(CuxBaseBlockParse_i& parser, const char16_t* path) noexcept;

/// The Long at "/$(MODELID)", or 0.
u32 ReadModelId(CuxRootBlockParse_i& root) noexcept;

/// The base of the parser of a whole file, which may itself lie inside another file. An operation
/// that a class does not supply answers ParseResultNotImplemented.
class CuxRootParser
    : public WithRootTextPaths<Component<HostedRoot, CuxBaseParsePrivate_i, CuxBaseParseConfig_i>> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  Result Save(CuxStream_i* target) override;
  Result SetByteOrder(u32 order) override;
  Result Open(CuxStream_i* stream, u64 base) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result GetSize32(u32* size) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result SetSize32(u32 size) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;
  Result IsRemoved(bool* removed) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  Result GetOffsetOfText(const char16_t* path, u32* offset, bool* found) override;
  Result SetParent(CuxBaseParsePrivate_i* host) override;

  // These have a body that serves most classes.
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  u32 GetByteOrder() override { return kBigEndian; }
  u32 GetParserType() override { return 0; }
  u32 GetFileFormat() override { return 0; }
  u32 GetFileKind() override { return kFormatNone; }
  u32 GetModelId() override;
  u32 GetDetectedFileType() override { return detected_file_type_; }
  Result SetFormatCode(u32 code) override;
  Result CreateChildParser(const GUID& class_id, Block** out) override;
  Result AttachChildParser(Block* child) override;
  Result DetermineFileKind() override { return ResultOk; }
  Result OpenOptionalData() override { return ResultOk; }
  Result CollectBlockIndexes(BlockInfo_i* block, u32* occurrence,
                             std::vector<u32>* indexes) override;
  /// Tells nothing.
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) override;
  Result ReadNoteLong(const char16_t* path, NoteLong* out) override;

  /// Goes on to the host; without one it marks the file kind as stale.
  Result NotifyChange(u16 code, bool flag) override;
  /// Is remembered, and goes on to the host.
  Result NotifyValue(u32 value) override;
  /// Go on to the host; without one, the root keeps the room.
  Result NoteReleasedRoom(const ReleasedRoom& room) override;
  Result FindReleasedRoom(ReleasedRoom* room) override;

  Result GetConfig(u32 key, CuxVariant_i* out) override;
  Result SetConfig(u32 key, CuxVariant_i* value) override;
  Result RemoveConfig(u32 key) override;
  Result ClearConfig() override;
  Result GetConfigKeys(CuxVariant_i** out) override;

  /// Gives the next Open, where it is on `stream`, the DetectedFileType of the stream's bytes at
  /// position 0, which the caller has just found, so that the Open need not read them again.
  void HandFileType(CuxStream_i& stream, u32 detected) { handed_file_type_ = {&stream, detected}; }

 protected:
  explicit CuxRootParser(u32 file_kind) : file_kind_(file_kind) {}

  /// With the macros of the file kind.
  Ref<CuxPathBlockList_i> ParseText(const char16_t* text) override;

  /// The first step of Open: the file starts at the stream's position.
  void BindSource(CuxStream_i& stream, u64 base);
  /// The last step of Open. It leaves the stream at position 0.
  void DetectFileType();
  /// The last step of an edit: works the file kind out again if a notice has made it stale.
  /// The edit is made by then, so a failure only leaves the kind open.
  void RefreshFileKind();

  /// The stream position of the file's first byte.
  u64 Start() const { return base_ + start_offset_; }

  /// A new block, attached to this root.
  Ref<Block> NewChild(const GUID& class_id);

  /// An independent copy: a new root of `class_id`, opened on what WriteTo gives, with this root's
  /// modification status.
  Ref<CuxRootBlockParsePrivate_i> CloneAs(const GUID& class_id);

  /// The first step of Save: returns `target`, or null when that is the source itself. Refuses once
  /// a save has left the source half written.
  CuxStream_i* SaveTarget(CuxStream_i* target) const;

  /// A store to rebuild `size` bytes in: memory or a temporary file, as the settings say.
  Ref<CuxStream_i> NewWorkStore(u64 size) const;

  u32 file_kind_;
  u32 model_id_ = 0;
  u32 detected_file_type_ = kDetectedNone;
  u32 notify_value_ = 0;
  Ref<CuxStream_i> stream_;
  /// Every change that a save makes to `stream_` goes through it.
  SourceWriter source_writer_;
  ParentLink host_;
  u64 base_ = 0;
  u64 start_offset_ = 0;
  bool file_kind_stale_ = false;
  bool header_read_ = false;
  bool removed_ = false;

 private:
  struct HandedFileType {
    /// Only told apart from the stream of the Open, never reached through.
    const CuxStream_i* stream;
    u32 detected;
  };

  std::map<u32, Ref<CuxVariant_i>> settings_;
  RoomLedger released_room_;
  /// Taken by the next detection, whichever stream that is on.
  std::optional<HandedFileType> handed_file_type_;
};

/// The base of the roots that another file can carry inside its data, and drop.
class HostableRootParser : public CuxRootParser {
 public:
  Result IsRemoved(bool* removed) override;
  /// Null is allowed: no host.
  Result SetParent(CuxBaseParsePrivate_i* host) override;

 protected:
  using CuxRootParser::CuxRootParser;
};

}  // namespace cux
