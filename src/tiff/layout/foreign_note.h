#pragma once

#include "tiff/entries/entry_record.h"

namespace cux::tiff {

class ByteClaims;

/// Claims all that another maker's note at `note` of `source` leads to, which the library keeps as
/// a run of bytes: many such notes are directories, behind a head of the maker's or none, whose
/// offsets count from the TIFF header, from the note or from a TIFF header of its own, and whose
/// values lie well outside the bytes that the Exif entry counts. The directory, its values and
/// what its directories of type IFD lead to in turn are claimed as parts that stay, unless all
/// around them is replaced. A note that does not read as a directory may lead anywhere, and says
/// so.
void ClaimForeignNote(const TiffSource& source, Extent note, ByteClaims& claims);

}  // namespace cux::tiff
