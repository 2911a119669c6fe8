#include "cux/formats.h"
#include "paths/vocabulary/tables.h"

namespace cux {
namespace {

constexpr MacroRow kTiffMacros[] = {
    {u"IFD", u"ifd"},
    {u"MAKERNOTE", u"$(EXIF)/makernote"},
    {u"EXIF", u"$(IFD)/exif"},
    {u"XMP", u"$(IFD)/xmp"},
    {u"IPTC", u"$(IFD)/iptc"},
    {u"PSIR", u"$(IFD)/psir"},
    {u"GPS", u"$(IFD)/gps"},
    {u"IIM-HASH", u"$(PSIR)/{int=1061}"},
    {u"1stIFD", u"[1]ifd"},
    {u"2ndIFD", u"[2]ifd"},
    {u"3rdIFD", u"[3]ifd"},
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

constexpr MacroRow kTiffRawMacros[] = {
    {u"IFD", u"ifd"},
    {u"MAKERNOTE", u"$(EXIF)/makernote"},
    {u"EXIF", u"$(IFD)/exif"},
    {u"XMP", u"$(IFD)/xmp"},
    {u"IPTC", u"$(IFD)/iptc"},
    {u"PSIR", u"$(IFD)/psir"},
    {u"GPS", u"$(IFD)/gps"},
    {u"OPTIONALDATA", u"optionaldata"},
    {u"1stIFD", u"[1]ifd"},
    {u"2ndIFD", u"[2]ifd"},
    {u"3rdIFD", u"[3]ifd"},
    {u"MODELID", u"$(MAKERNOTE)/{ushort=0x10}"},
    {u"MODELNAME", u"$(IFD)/{uint=272}"},
};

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

constexpr MacroRow kMovMacros[] = {
    {u"THM", u"moov/udta/ZLTH/ZLDA"},
    {u"XMP", u"moov/udta/XMP_"},
    {u"IFD", u"$(THM)/app1/tiff/ifd"},
    {u"EXIF", u"$(IFD)/exif"},
    {u"MAKERNOTE", u"$(EXIF)/makernote"},
    {u"IPTC", u"$(IIM)"},
    {u"PSIR", u"$(IFD)/psir"},
    {u"GPS", u"$(IFD)/gps"},
    {u"IRB", u"$(THM)/app13/irb"},
    {u"IIM", u"$(IRB)/iim"},
    {u"1stIFD", u"$(THM)/app1/tiff/[1]ifd"},
    {u"2ndIFD", u"$(THM)/app1/tiff/[2]ifd"},
    {u"3rdIFD", u"$(THM)/app1/tiff/[3]ifd"},
    {u"IIM-HASH", u"$(THM)/app13/{int=1061}"},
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

constexpr MacroRow kMp4Macros[] = {
    {u"THM", u"moov/uuid/ZLTH/ZLDA"},
    {u"XMP", u"moov/uuid/XMP_"},
    {u"IFD", u"$(THM)/app1/ifd"},
    {u"EXIF", u"$(IFD)/exif"},
    {u"MAKERNOTE", u"$(EXIF)/makernote"},
    {u"IPTC", u"$(IIM)"},
    {u"PSIR", u"$(IFD)/psir"},
    {u"GPS", u"$(IFD)/gps"},
    {u"IRB", u"$(THM)/app13/irb"},
    {u"IIM", u"$(IRB)/iim"},
    {u"1stIFD", u"$(THM)/app1/tiff/[1]ifd"},
    {u"2ndIFD", u"$(THM)/app1/tiff/[2]ifd"},
    {u"3rdIFD", u"$(THM)/app1/tiff/[3]ifd"},
    {u"IIM-HASH", u"$(THM)/app13/{int=1061}"},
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
