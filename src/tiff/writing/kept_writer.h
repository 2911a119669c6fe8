#pragma once

#include "tiff/layout/kept_plan.h"
#include "tiff/writing/directory_writer.h"

namespace cux::tiff {

/// A save that keeps the layout: each directory that it is given is written anew in room of the
/// plan, with what its entries change, and never over the bytes that it had, so that the file
/// reads as it was until the pointer to the new directory is written. Which directories move is
/// for the caller to ask (CuxMetaBlockParser::MovesIn).
class KeptWriter : public DirectoryWriter {
 public:
  explicit KeptWriter(KeptPlan& plan) : plan_(plan) {}

  /// Places the directory unless it is removed.
  std::optional<u32> Write(CuxMetaBlockParser& directory) override;
  /// Where all else stays, a link that is not followed still leads where it did.
  void Link(const CuxMetaBlockParser& directory, u32 next_offset) override;

  /// Writes the directory in room of the plan and returns its new offset. Its link is 0 until
  /// Link.
  u32 Place(CuxMetaBlockParser& directory);

 private:
  KeptPlan& plan_;
};

}  // namespace cux::tiff
