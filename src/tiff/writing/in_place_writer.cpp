#include "tiff/writing/in_place_writer.h"

#include "tiff/directories/meta_block_parser.h"

namespace cux::tiff {

std::optional<u32> InPlaceWriter::Write(CuxMetaBlockParser& directory) {
  const ChangeFlags flags = directory.OwnFlags();
  Require(!flags.size_changed, ParseResultNotOpened);
  directory.DropOwnRecords(Drop::All);
  if (flags.modified && directory.Source().stream) {
    directory.WriteOwnInPlace({stream_, directory.Source().base, directory.Order()});
  }
  return static_cast<u32>(directory.Offset());
}

}  // namespace cux::tiff
