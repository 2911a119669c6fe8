/*
 * Gives clients the ids to pass as class_id to CreateObject or Create, which make the object and
 * hand out the interface asked for. MakeGuid computes each id at compile time from 36 characters,
 * with hex letters in upper case. The constants have internal linkage, so each source file that
 * includes them has its own copies: compare ids by value, not by address. An id is compiled into
 * its clients, so a changed one no longer matches those built before.
 */
#pragma once

#include "cux/guid.h"

/// The classes that CreateObject makes, each named without its "Cux" prefix.
namespace cux::ClassId {

// Values and streams.
constexpr GUID Variant = MakeGuid("7A3A2587-2111-414E-8C00-4152BF0A3DBB");
constexpr GUID MemoryStream = MakeGuid("035299D4-6010-F840-9533-9E711BAFC382");
// CreateObject takes no path, so an object made from this id has not been told its file. The
// factory's OpenFileStream takes the path and the open mode together.
constexpr GUID FileStream = MakeGuid("05DDDDE5-09C1-0249-91C7-08856E639044");
constexpr GUID TemporaryFileStream = MakeGuid("110E98E7-A27C-E540-A913-3BBAD20B98A7");
constexpr GUID MemoryMappedFileStream = MakeGuid("A4A54C89-6449-F244-A79C-12A9E9068B5F");

// The parser framework.
constexpr GUID BaseParseFactory = MakeGuid("461AA815-8876-7649-B62B-DD8C4B252142");
constexpr GUID BinaryBlockParser = MakeGuid("A3B5F43D-C670-6342-8D8D-2100B4035705");

// TIFF, ZR2 and TIFF-based raw files.
constexpr GUID TIFFParser = MakeGuid("02A3C5B8-57C8-4A4A-ADF8-0DB42BB29094");
// kFormatZr2 is 0x110, kFormatTiffRaw 0x10F and kFormatZrw 0x10E, and FormatFamily turns all three
// into 0x100. The family alone therefore cannot decide between the parsers of these formats.
constexpr GUID ZR2Parser = MakeGuid("F0706288-7D53-194F-880E-48A6A37F2727");
constexpr GUID MetaBlockParser = MakeGuid("08BFCA3F-9EAC-5D46-9510-8A2C1FC47C01");
constexpr GUID IFDBlockParser = MakeGuid("7E89904B-21A4-444F-B951-1E97433CE234");
// The Exif, GPS and interoperability directories are IFDs of their own, each reached through a
// pointer tag. Their tag numbers overlap: tag 1 is the latitude reference in GPS but the index in
// interoperability, so a number means nothing without its directory.
constexpr GUID ExifBlockParser = MakeGuid("9E06CC2F-CFFD-D245-9DE1-E7474A14A6B5");
constexpr GUID GPSBlockParser = MakeGuid("43288A40-BD1B-5A40-8994-8541CE61A3EB");
constexpr GUID InteropBlockParser = MakeGuid("129B8780-FECD-D848-988C-8E6C6C01705F");
constexpr GUID MakerNoteBlockParser = MakeGuid("F3DC8638-98D5-7048-AF07-24E556F91A31");
constexpr GUID TIFFRawParser = MakeGuid("5D3D02FE-9707-B544-99FE-5B6C7523BD15");
constexpr GUID IFDBlockParserZR2 = MakeGuid("B3F7A872-4F93-2C4D-B2EC-77C24F15C6F1");
constexpr GUID IFDBlockParserTiffRaw = MakeGuid("AF510711-AE1A-214E-9D57-A21D526F5FCB");

// XMP, IPTC and image resources.
constexpr GUID XMPParser = MakeGuid("A2E415A0-C5C9-A641-AA9B-6801784882F8");
constexpr GUID IPTCParser = MakeGuid("CDF909BD-19FA-6346-9E7B-7C8790EF047C");
// Image resources can carry an IPTC block, as resource 0x0404, so IPTC data may turn up nested in
// them as well as on its own.
constexpr GUID PSIRParser = MakeGuid("A57B980B-A875-D44C-A39F-2BA606D29708");

// The optional-data trailer.
constexpr GUID OptionalBlockParser = MakeGuid("90AC6077-C77B-8A4D-B439-8710EAA5F6E8");
constexpr GUID ZRCAppDataParser = MakeGuid("B2F7A0F9-AEE9-8340-9EC6-BD2D57CF118B");

// JPEG files.
constexpr GUID JPEGParser = MakeGuid("7D40933F-7620-0448-A57C-44A7D9D73056");
// An APP1 segment may hold Exif or XMP, and an APP2 segment an ICC profile, FlashPix data or MPF.
// The marker alone does not tell which class fits; the signature at the start of the segment does.
constexpr GUID JPEGAPP1ExifParser = MakeGuid("BD8D918A-4571-574A-8B5B-8D6B64DEE1C6");
constexpr GUID JPEGAPP1XmpParser = MakeGuid("86FC881D-58F4-DF45-8186-EB0DA7915CE4");
constexpr GUID JPEGAPP0Parser = MakeGuid("445DF077-94A1-1B4F-9F2D-CE767949FCBE");
constexpr GUID JPEGAPP2IccParser = MakeGuid("1FECCF8A-91C5-6E41-B6FF-C6A0EE315EA7");
constexpr GUID JPEGAPP2FlashpixParser = MakeGuid("4CBBFE51-936F-B14D-99CB-AD9092ED5DC8");
constexpr GUID JPEGAPP2MpfParser = MakeGuid("D7B6C5CC-91B3-1848-A565-AB6799DC6484");
constexpr GUID JPEGAPP13Parser = MakeGuid("D47E871C-D751-B64A-BCD0-CE76AA86C9A1");
constexpr GUID JPEGSOFParser = MakeGuid("F3B226A3-BCD6-8C4A-A409-A1F4D11140C4");
constexpr GUID MPEntryDataBlockParser = MakeGuid("EB8A8D5E-5854-5742-A59F-A3F7623445F6");
constexpr GUID MPFIFDBlockParser = MakeGuid("97E0FC38-111E-0F44-8455-F815BDE2CD27");
constexpr GUID MPFTIFFParaser = MakeGuid("43FAEC15-D0A9-3446-9DEC-19F7FFB75CEA");

// Movies.
constexpr GUID MovParser = MakeGuid("56A37550-E4B6-BA44-821A-D048DE4DEEC0");
constexpr GUID AtomBlockParser = MakeGuid("3775259C-6E62-7A48-A9A5-42140D2013D9");
// In QuickTime metadata the entries of ilst refer to their names by position in keys, counted from
// 1, so such a list cannot be named without its keys atom.
constexpr GUID AtomKeysBlockParser = MakeGuid("17290FB2-E777-8F40-ACEB-2810752A84BA");
constexpr GUID AtomItemListBlockParser = MakeGuid("BE9FC75B-44E3-434F-8900-834C0BE22E80");
constexpr GUID AtomMetaBlockParser = MakeGuid("89A5C083-42A2-9744-B02F-7AD54E7E7955");
constexpr GUID AtomMoovBlockParser = MakeGuid("CCD48A8B-484A-E84E-9DE7-1AFA4EB0208C");
constexpr GUID AtomPaddingBlockParser = MakeGuid("3A79941A-468D-B143-87DB-2D86EE0406D1");
constexpr GUID AtomZLLGBlockParser = MakeGuid("6824FBFE-F69E-9D49-9320-1AA61D43D043");
constexpr GUID AtomZLFBBlockParser = MakeGuid("B7477F7A-1FAF-114C-919A-5F16091B6E7C");
constexpr GUID AtomLocaleTableParser = MakeGuid("DA8ACFB8-58EC-6C4B-8770-E3EEE9FC6A94");
constexpr GUID AviParser = MakeGuid("B414432E-08B5-6641-B261-A2F23C23A6EF");
constexpr GUID Mp4Parser = MakeGuid("B7612891-A5C7-6B49-AA9E-65C72DAD63D4");
constexpr GUID AtomUuidBlockParser = MakeGuid("1C36B665-8EF8-FF47-9B82-D3FEBB3D91F4");
constexpr GUID AtomManuBlockParser = MakeGuid("DC7F538F-1388-9144-A59D-7FF814DAC676");
constexpr GUID AtomModlBlockParser = MakeGuid("B8BDC7E9-3AF7-5B4A-9A63-1D4989982C45");
constexpr GUID AtomCprtBlockParser = MakeGuid("3DA176C3-9DC2-6349-9841-19B3E6675F40");
constexpr GUID AtomAuthBlockParser = MakeGuid("EC9B9225-F86B-D845-8605-518B488FDCE8");
constexpr GUID AtomUratBlockParser = MakeGuid("AEAEA87D-3D8B-4742-B4E1-31F19652DAA5");
constexpr GUID AtomLociBlockParser = MakeGuid("ED37E25D-DA15-BE42-826A-6DC177B5D5D8");

// ZR3 files.
constexpr GUID ZRXParser = MakeGuid("BE7EEB37-52E6-924A-B879-C16FBDAA45CA");

// ZRW files.
constexpr GUID ZRWParser = MakeGuid("381FD7F3-2471-6E44-A8CD-06E7C0C5BCDF");
constexpr GUID OffsetTableBlockParser = MakeGuid("E8687405-FCCA-544D-8151-F11594123FCB");
constexpr GUID ImagePropBlockParser = MakeGuid("14C385C2-8AD0-E24B-9217-425CC9D6F7B9");
constexpr GUID DeConfigurationBlockParser = MakeGuid("5301F6A2-9778-A649-B139-0D20214F84A7");

// Bitmaps.
constexpr GUID BitmapParser = MakeGuid("BFB54A36-29B2-B147-A697-F8AA5DCB9E6A");
constexpr GUID BitmapHeaderParser = MakeGuid("80794192-076D-B443-BE9E-B0371F6E8368");
// A bitmap's info header begins with its own size, which tells the kinds apart: 12 bytes for the
// OS/2 core header, 40 for the basic Windows one.
constexpr GUID BitmapInfoOS2Parser = MakeGuid("9546237E-4633-8E43-8EF8-CC31608B0CC2");
constexpr GUID BitmapInfoWindowsParser = MakeGuid("E41115A1-DA80-D049-B0FC-C4CB680BF9F8");

}  // namespace cux::ClassId
