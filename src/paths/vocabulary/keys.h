#pragma once

#include "runtime/types.h"

namespace cux {

// Each named element once, with its id in ElementId and its key in Key: X(name, id, key).
// clang-format off
#define CUX_NAMED_ELEMENTS(X) \
  /* The top of every file but ZR3. */ \
  X(FileRoot, 120, 0x10200) \
  X(Soi, 50, 0xFFD8) \
  X(Dqt, 51, 0xFFDB) \
  X(Dht, 52, 0xFFC4) \
  X(Dri, 53, 0xFFDD) \
  X(Sos, 54, 0xFFDA) \
  X(Eoi, 55, 0xFFD9) \
  X(App0, 80, 0xFFE0) \
  X(App1, 81, 0xFFE1) \
  X(App2, 82, 0xFFE2) \
  X(App3, 83, 0xFFE3) \
  X(App4, 84, 0xFFE4) \
  X(App5, 85, 0xFFE5) \
  X(App6, 86, 0xFFE6) \
  X(App7, 87, 0xFFE7) \
  X(App8, 88, 0xFFE8) \
  X(App9, 89, 0xFFE9) \
  X(App10, 90, 0xFFEA) \
  X(App11, 91, 0xFFEB) \
  X(App12, 92, 0xFFEC) \
  X(App13, 93, 0xFFED) \
  X(App14, 94, 0xFFEE) \
  X(App15, 95, 0xFFEF) \
  X(Com, 100, 0xFFFE) \
  X(Tiff, 121, 0x10201) \
  X(Ifd, 140, 0x10206) \
  X(Exif, 141, 0x8769) \
  X(Gps, 142, 0x8825) \
  X(MakerNote, 143, 0x927C) \
  X(Interop, 144, 0xA005) \
  X(Image, 123, 0x10203) \
  X(Icc, 149, 0x8773) \
  X(Mpf, 150, 0x10204) \
  X(Flashpix, 151, 0x10205) \
  X(Iptc, 146, 0x83BB) \
  X(Psir, 147, 0x8649) \
  X(Xmp, 145, 0x2BC) \
  X(Heap, 152, 0x9219) \
  X(OptionalData, 122, 0x10202) \
  X(BmpHeader, 170, 0x10170) \
  X(ImageProp, 250, 0x300A) \
  X(ZRWImage, 256, 0x2005) \
  X(ZRWThumbnail, 257, 0x2008) \
  X(ZRWPreview, 258, 0x2007) \
  X(Sof, 300, 0x10500) \
  X(Ftyp, 361, FourCC("ftyp")) \
  X(Moov, 350, FourCC("moov")) \
  X(Mdat, 358, FourCC("mdat")) \
  X(Skip, 359, FourCC("skip")) \
  X(Wide, 362, FourCC("wide")) \
  X(Meta, 363, FourCC("meta")) \
  X(Uuid, 400, FourCC("uuid")) \
  X(VgaImage, 500, 0x10601) \
  X(FullHdImage, 501, 0x10602) \
  /* Bitmap headers; a JPEG frame header shares Height and Width. */ \
  X(FileType, 171, 0x10171) \
  X(InfoSize, 172, 0x10172) \
  X(Reserved1, 173, 0x10173) \
  X(Reserved2, 174, 0x10174) \
  X(OffBits, 175, 0x10175) \
  X(BmpCoreHeader, 176, 0x10176) \
  X(HeaderSize, 177, 0x10177) \
  X(Planes, 180, 0x10180) \
  X(BitCount, 181, 0x10181) \
  X(BmpInfoHeader, 182, 0x10182) \
  X(Compression, 183, 0x10183) \
  X(SizeImage, 184, 0x10184) \
  X(XPixPerMeter, 185, 0x10185) \
  X(YPixPerMeter, 186, 0x10186) \
  X(ClrUsed, 187, 0x10187) \
  X(ClrImportant, 188, 0x10188) \
  X(Height, 320, 0x10179) \
  X(Width, 321, 0x10178) \
  /* Heap records. */ \
  X(DeMeasuredInfo, 251, 0x3003) \
  X(DeConfiguration, 252, 0x2804) \
  X(DeCamera, 253, 0x2807) \
  X(CameraSpecification, 254, 0x3004) \
  X(DeZelnoPrivate, 255, 0x300B) \
  /* JFIF fields. */ \
  X(JfifVersion, 160, 0x10300) \
  X(ResolutionUnit, 161, 0x10301) \
  X(XResolution, 162, 0x10302) \
  X(YResolution, 163, 0x10303) \
  X(ThumbWidth, 164, 0x10304) \
  X(ThumbHeight, 165, 0x10305) \
  /* Parts of an APP13 segment. */ \
  X(Irb, 148, 0x10400) \
  X(Iim, 200, 0x404) \
  /* Frame header fields. */ \
  X(BitPerSample, 301, 0x10501) \
  X(SamplePerPixel, 302, 0x10502) \
  X(Subsampling, 303, 0x10503) \
  /* Movie boxes and their fields. */ \
  X(Udta, 351, FourCC("udta")) \
  X(Mvhd, 356, FourCC("mvhd")) \
  X(Trak, 357, FourCC("trak")) \
  X(Free, 360, FourCC("free")) \
  X(ZLCV, 352, FourCC("ZLCV")) \
  X(ZLTH, 353, FourCC("ZLTH")) \
  X(ZLDA, 354, FourCC("ZLDA")) \
  X(ZLDM, 364, FourCC("ZLDM")) \
  X(ZLOP, 365, FourCC("ZLOP")) \
  X(ZLLG, 366, FourCC("ZLLG")) \
  X(ZLFB, 367, FourCC("ZLFB")) \
  X(LogGammaFlag, 368, 0x10701) \
  X(GammaSetting, 369, 0x10702) \
  X(Version, 370, 0x10703) \
  X(UID, 371, 0x10704) \
  X(NextID, 372, 0x10705) \
  X(PreID, 373, 0x10706) \
  X(UuidData, 401, 0x10800) \
  X(Manu, 402, FourCC("manu")) \
  X(Modl, 403, FourCC("modl")) \
  X(Cprt, 404, FourCC("cprt")) \
  X(Auth, 405, FourCC("auth")) \
  X(Urat, 406, FourCC("urat")) \
  X(Loci, 407, FourCC("loci")) \
  X(Flags, 408, 0x10801) \
  X(Language, 409, 0x10802) \
  X(Manufacture, 410, 0x10803) \
  X(ModelName, 411, 0x10804) \
  X(Copyright, 412, 0x10805) \
  X(Author, 413, 0x10806) \
  X(StarRating, 414, 0x10807) \
  X(Name, 415, 0x10808) \
  X(Role, 416, 0x10809) \
  X(Longitude, 417, 0x1080A) \
  X(Latitude, 418, 0x1080B) \
  X(Altitude, 419, 0x1080C) \
  X(AstronomicalBody, 420, 0x1080D) \
  X(AdditionalNotes, 421, 0x1080E) \
  /* The items of a movie's meta box. */ \
  X(Hdlr, 380, FourCC("hdlr")) \
  X(Mhdr, 381, FourCC("mhdr")) \
  X(Ctry, 382, FourCC("ctry")) \
  X(Keys, 383, FourCC("keys")) \
  X(Mdta, 386, FourCC("mdta")) \
  X(Ilst, 384, FourCC("ilst")) \
  X(Data, 387, FourCC("data")) \
  X(Itif, 388, FourCC("itif")) \
  X(NameBox, 389, FourCC("name")) \
  X(Lang, 385, FourCC("lang")) \
  X(ItemStruct, 390, 0x10700) \
  /* The multi-picture index. */ \
  X(MpEntry, 470, 0xB002) \
  X(MpType, 471, 0x10500) \
  X(MpSize, 472, 0x10504) \
  X(MpOffset, 473, 0x10501) \
  X(MpEntry1, 474, 0x10502) \
  X(MpEntry2, 475, 0x10503) \
  X(MpData, 476, 0x10505)
// clang-format on

/// The key values of named path elements: the marker, tag or box type that a file has for the
/// block, or a number from 0x10000 on where it has none. Unique only within one table of names.
namespace Key {
enum : u32 {
#define CUX_KEY(name, id, key) name = (key),
  CUX_NAMED_ELEMENTS(CUX_KEY)
#undef CUX_KEY
  // A JPEG segment that has no name of its own.
  UnknownSegment = 0x10600,
  // The boxes and records that hold an XMP packet: their element is Xmp.
  XmpBox = FourCC("XMP_"),
  OptionalXmp = 0xF6,
};
}  // namespace Key

/// The ids of path elements, which do not depend on the file.
namespace ElementId {
enum : u32 {
  None = 0,
  Macro = 10,
#define CUX_ID(name, id, key) name = (id),
  CUX_NAMED_ELEMENTS(CUX_ID)
#undef CUX_ID
  // Steps inside an XMP packet.
  XmpProperty = 5501,
  XmpAlternative = 5502,
  XmpBag = 5503,
  XmpSequence = 5504,
  XmpStruct = 5505,
  XmpItem = 5506,
  XmpLanguage = 5507,
};
}  // namespace ElementId

}  // namespace cux
