/*
 * Tells whether links or pointers lead past the data, whether a rebuild would lose something, and
 * whether a directory has to move, looking into nested directories where these matter.
 */
#include "tiff/directories/meta_block_parser.h"

// What a save that keeps the layout of the TIFF data asks of a directory; KeptWriter writes it.

namespace cux::tiff {

bool CuxMetaBlockParser::DanglesBelow() {
  EnsureDirectory();
  return LinkDangles() || RunsPastTheData() ||
         AnyDirectoryBelow([](CuxMetaBlockParser& below) { return below.DanglesBelow(); });
}

bool CuxMetaBlockParser::RebuildLosesData() {
  const auto loses = [](CuxMetaBlockParser& directory) {
    return directory.HasUnmovableData() || directory.HoldsForeignNote() ||
           directory.AnyDirectoryBelow(
               [](CuxMetaBlockParser& below) { return below.RebuildLosesData(); });
  };
  for (auto* directory = this; directory; directory = directory->Next()) {
    if (!directory->Removed() && loses(*directory)) return true;
  }
  return false;
}

bool CuxMetaBlockParser::MovesIn(const KeptPlan& plan) {
  return moving_ || !plan.Keeps(Source()) || Offset() == 0 || OwnFlags().Any() || DanglesBelow();
}

bool CuxMetaBlockParser::LinkDangles() const {
  // In a chain, a link dangles if its follower is neither made nor due; elsewhere the offset alone
  // tells.
  return next_offset_ != 0 && (IsChained() ? !next_ && !follower_due_ : next_offset_ >= data_size_);
}

}  // namespace cux::tiff
