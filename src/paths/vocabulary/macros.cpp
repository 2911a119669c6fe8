#include "cux/formats.h"
#include "paths/vocabulary/macro_variant.h"
#include "paths/vocabulary/tables.h"

namespace cux {
namespace {

// The tables of TIFF and the movies are written as their changes to this one.
constexpr MacroRow kJpegMacros[] = {
    {u"IFD", u"app1/tiff/ifd"},
    {u"MAKERNOTE", u"$(EXIF)/makernote"},
    {u"EXIF", u"$(IFD)/exif"},
    {u"XMP", u"app1/xmp"},
    {u"IPTC", u"$(IIM)"},
    {u"PSIR", u"$(IFD)/psir"},
    {u"GPS", u"$(IFD)/gps"},
    {u"IRB", u"app13/irb"},
    {u"IIM", u"$(IRB)/iim"},
    {u"IIM-HASH", u"app13/{int=1061}"},
    {u"1stIFD", u"app1/tiff/[1]ifd"},
    {u"2ndIFD", u"app1/tiff/[2]ifd"},
    {u"3rdIFD", u"app1/tiff/[3]ifd"},
    {u"OPTIONALDATA", u"optionaldata"},
    {u"HEAP", u"$(IFD)/heap"},
    {u"IMGPROP", u"$(HEAP)"},
    {u"DECAMERA", u"$(IMGPROP)/DeCamera"},
    {u"DEZELNOPVT", u"$(IMGPROP)/DeZelnoPrivate"},
    {u"DECAMERASPEC", u"$(DECAMERA)/CameraSpecification"},
    {u"DECONFIG", u"$(IMGPROP)/DeConfiguration"},
    {u"DEMEASUREDINFO", u"$(IMGPROP)/DeMeasuredInfo"},
    {u"MODELID", u"$(MAKERNOTE)/{ushort=0x10}"},
    {u"MODELNAME", u"$(IFD)/{uint=272}"},
};

constexpr MacroRow kTiffChanges[] = {
    // The directories are the file's own.
    {u"IFD", u"ifd"},
    {u"1stIFD", u"[1]ifd"},
    {u"2ndIFD", u"[2]ifd"},
    {u"3rdIFD", u"[3]ifd"},
    // XMP and IPTC are entries of the first directory, and the hash of IPTC an image resource.
    {u"XMP", u"$(IFD)/xmp"},
    {u"IPTC", u"$(IFD)/iptc"},
    {u"IIM-HASH", u"$(PSIR)/{int=1061}"},
};
constexpr auto kTiffMacros = MacroVariant(kJpegMacros).Without({u"IRB", u"IIM"}).With(kTiffChanges);

// A raw file built on TIFF has neither a heap of image properties nor the hash of IPTC.
constexpr auto kTiffRawMacros =
    MacroVariant(kTiffMacros)
        .Without({u"IIM-HASH", u"HEAP", u"IMGPROP", u"DECAMERA", u"DEZELNOPVT", u"DECAMERASPEC",
                  u"DECONFIG", u"DEMEASUREDINFO"});

constexpr MacroRow kZrwMacros[] = {
    {u"IMGPROP", u"ImageProp"},
    {u"DECAMERA", u"$(IMGPROP)/DeCamera"},
    {u"DEZELNOPVT", u"$(IMGPROP)/DeZelnoPrivate"},
    {u"DECAMERASPEC", u"$(DECAMERA)/CameraSpecification"},
    {u"DECONFIG", u"$(IMGPROP)/DeConfiguration"},
    {u"DEMEASUREDINFO", u"$(IMGPROP)/DeMeasuredInfo"},
    {u"OPTIONALDATA", u"optionaldata"},
    {u"XMP", u"$(OPTIONALDATA)/optionalxmp"},
    {u"MODELID", u"{ushort=0x300A}/{ushort=0x300B}/{ushort=0x5834}[0]"},
    {u"MODELNAME", u"$(DECAMERA)/{uint=0x080A}"},
};

constexpr MacroRow kBitmapMacros[] = {
    {u"BMPHDR", u"bmpheader"},
    {u"BMPCORE", u"$(BMPHDR)/bmpcoreheader"},
    {u"BMPINFO", u"$(BMPHDR)/bmpinfoheader"},
};

constexpr MacroRow kMovChanges[] = {
    // The thumbnail is a JPEG in a box of the maker's, and its segments hold the metadata.
    {u"THM", u"moov/udta/ZLTH/ZLDA"},
    {u"IFD", u"$(THM)/app1/tiff/ifd"},
    {u"1stIFD", u"$(THM)/app1/tiff/[1]ifd"},
    {u"2ndIFD", u"$(THM)/app1/tiff/[2]ifd"},
    {u"3rdIFD", u"$(THM)/app1/tiff/[3]ifd"},
    {u"IRB", u"$(THM)/app13/irb"},
    {u"IIM-HASH", u"$(THM)/app13/{int=1061}"},
    // XMP has a box of its own.
    {u"XMP", u"moov/udta/XMP_"},
};
constexpr auto kMovMacros = MacroVariant(kJpegMacros).Without({u"OPTIONALDATA"}).With(kMovChanges);

// An MP4 keeps in a uuid box what a MOV keeps in its user data.
constexpr MacroRow kMp4Changes[] = {
    {u"THM", u"moov/uuid/ZLTH/ZLDA"},
    {u"XMP", u"moov/uuid/XMP_"},
    {u"IFD", u"$(THM)/app1/ifd"},
};
constexpr auto kMp4Macros = MacroVariant(kMovMacros).With(kMp4Changes);

constexpr MacroRow kZr3Macros[] = {
    {u"IFD", u"moov/ZelnoMetadata/ZMT1/TiffData/ifd"},
    {u"EXIF", u"moov/ZelnoMetadata/ZMT2/TiffData/ifd"},
    {u"MAKERNOTE", u"moov/ZelnoMetadata/ZMT3/TiffData/ifd"},
    {u"GPS", u"moov/ZelnoMetadata/ZMT4/TiffData/ifd"},
    {u"THM", u"moov/ZelnoMetadata/THMB/JpegData"},
    {u"XMP", u"XMP/xmp"},
    {u"MODELID", u"$(MAKERNOTE)/{ushort=0x10}"},
    {u"MODELNAME", u"$(IFD)/{uint=272}"},
};

constexpr u32 kExact = 0xFFFFFFFF;

}  // namespace

constinit const std::array<MacroTable, kMacroTableCount> MacroTableList = {{
    {kFormatTiff, kFormatFamilyMask, kTiffMacros},
    {kFormatJpeg, kFormatFamilyMask, kJpegMacros},
    {kFormatZr2, kExact, kTiffRawMacros},
    {kFormatZrw, kExact, kZrwMacros},
    {kFormatTiffRaw, kExact, kTiffRawMacros},
    {kFormatBitmap, kFormatFamilyMask, kBitmapMacros},
    {kFormatMov, kFormatFamilyMask, kMovMacros},
    {kFormatMp4, kFormatFamilyMask, kMp4Macros},
    {kFormatZr3, kFormatFamilyMask, kZr3Macros},
}};

}  // namespace cux
