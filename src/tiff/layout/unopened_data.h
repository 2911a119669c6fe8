#pragma once

#include <vector>

#include "tiff/entries/entry_record.h"
#include "tiff/tags.h"

namespace cux::tiff {

class ByteClaims;

/// The tags of an image directory that point at directories and tables which the library carries
/// through a save but does not open. It cannot tell their extent, and so cannot move them.
inline constexpr u16 kUnopenedDataTags[] = {Tag::SubIfds, Tag::GlobalParametersIfd,
                                            Tag::JpegQuantizationTables, Tag::JpegDcTables,
                                            Tag::JpegAcTables};

/// Whether a record of an image directory points at such data: by its tag, or by the type IFD.
bool PointsAtUnopenedData(const IFDEntryRecord& record);

/// Finds the bytes of that data, which a save in place must not write over: the directories, with
/// their values, their image data and what they point at in turn, and the tables of old-style JPEG
/// compression. Every read is checked against the data. What cannot be read is not claimed; when
/// the bounds on nesting, directories or bytes read are met, every byte of the data is.
class UnopenedData {
 public:
  explicit UnopenedData(u64 data_size);

  /// Claims, as not rewritten, what `record` of a directory in `source` points at. Each directory
  /// is claimed once over all calls.
  void Claim(const TiffSource& source, const IFDEntryRecord& record, ByteClaims& claims);

 private:
  class Walk;

  /// Of all calls, for a file whose parts overlap could otherwise have each read over and over.
  u64 reads_left_;
  std::vector<u32> seen_;
  bool exhausted_ = false;
};

}  // namespace cux::tiff
