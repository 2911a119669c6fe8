#pragma once

#include <map>
#include <optional>

#include "zr3/samples/sample_table.h"

namespace cux::zr3 {

/// A record in a sample of a timed-metadata track. Its range includes its header.
struct ZRXMetadataRecord {
  u32 type;
  Range range;
};

/// The samples of a track: a read-only view of its tables that takes no bytes in the file.
class CuxZRXSamplesParser : public CuxZRXParseImplBase {
 public:
  CuxZRXSamplesParser(const Range& empty, CuxZRXAtomParser& track)
      : CuxZRXParseImplBase(empty), track_(track) {}

  void LoadAll() override { Table(); }
  /// 0, but a track is only written anew when its tables are sound.
  u64 GetSize() override;

 private:
  std::vector<std::u16string> GetChildNames() override;
  Result WalkPath(const Request& request, const PathStep& step) override;
  Result ServeMetadata(const Request& request, u32 sample);

  const ZRXSampleTable& Table();
  const std::vector<ZRXMetadataRecord>& RecordsOf(u32 sample);

  CuxZRXAtomParser& track_;
  std::optional<ZRXSampleTable> table_;
  /// By sample, for those that have been asked for.
  std::map<u32, std::vector<ZRXMetadataRecord>> records_;
};

}  // namespace cux::zr3
