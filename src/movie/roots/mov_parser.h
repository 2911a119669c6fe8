#pragma once

#include "movie/roots/editable_paths.h"
#include "movie/tree/box_list.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/root_parser.h"

namespace cux::movie {

class CuxAtomMoovBlockParser;

/// The root of a QuickTime movie: the boxes in front of the first 'mdat'. That box and all behind
/// it are carried through unread, and never move while there are tracks that point into them.
class CuxMovParser : public CuxRootParser {
 public:
  CuxMovParser() : CuxMovParser(kFormatMov, MovEditablePaths()) {}

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  u32 GetParserType() override { return GetFileFormat(); }
  u32 GetFileFormat() override { return kMovFileFormat; }
  u32 GetFileKind() override;
  Result SetByteOrder(u32 /*order*/) override { return ResultNotSupported; }
  Result Open(CuxStream_i* stream, u64 base) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result DetermineFileKind() override;

  // In mov_save.cpp.
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  Result Save(CuxStream_i* target) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;

 protected:
  CuxMovParser(u32 file_kind, EditablePaths editable)
      : CuxRootParser(file_kind), box_format_(file_kind), editable_(editable) {}

  virtual Ref<CuxMovParser> NewOfKind() { return MakeObject<CuxMovParser>(); }

 private:
  /// The top-level boxes. After a save they are read anew, when they are next needed.
  BoxList& Boxes();
  void ScanTopLevelAtoms();
  /// The parser of the first 'moov' box, or null.
  CuxAtomMoovBlockParser* MovieHeader() const;
  BoxNode* FindChild(const Step& step) { return Boxes().Find(step); }

  /// Whether the file can be saved by patching its stored bytes.
  bool KeepsLayout() { return stream_ && !size_changed_ && Boxes().KeepsLayout(); }
  /// Whether the movie header carries bytes through unread, tracks or what may hold tracks, whose
  /// offsets into the media data must hold.
  bool MayHoldTracks();
  u64 MediaSize() const { return media_offset_ ? SizeOf(*stream_) - *media_offset_ : 0; }
  u64 FileSize();
  /// The source with the edits of a file that keeps its layout.
  Ref<StagedStream> Patched();
  void WriteFile(CuxStream_i& target);
  /// A work store that holds the whole file and stands behind it.
  Ref<CuxStream_i> Rebuilt();
  void SaveOverSource();
  void SaveTo(CuxStream_i& target);

  /// The kind that the root was made with, which decides how boxes are read.
  u32 box_format_;
  EditablePaths editable_;
  BoxList boxes_;
  std::optional<u64> media_offset_;
  bool cut_short_ = false;     ///< The last of the boxes reaches beyond the end of the file.
  u64 saved_tail_size_ = 0;    ///< Of the movie header, at the last save over the source.
  bool size_changed_ = false;  ///< Only a modification status sets it.
  WriteRecords<u64> writes_;
};

/// The root of an MP4 movie, which has the maker's boxes in a 'uuid' box.
class CuxMp4Parser : public CuxMovParser {
 public:
  CuxMp4Parser();

  u32 GetFileFormat() override { return kMp4FileFormat; }
  u32 GetFileKind() override { return file_kind_; }
  Result DetermineFileKind() override { return ResultOk; }

 protected:
  Ref<CuxMovParser> NewOfKind() override { return MakeObject<CuxMp4Parser>(); }
};

}  // namespace cux::movie
