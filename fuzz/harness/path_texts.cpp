/*
 * Feeds one text to the path parser under each format code, then drives the tree of a seed file
 * with it: probe, list, set, probe, perhaps remove, save, reopen and probe again. The script picks
 * the file first, then the value, then whether to remove, so a change in that order changes what a
 * stored script does. A request that the library refuses is traced or ignored, and the run goes
 * on.
 */
#include "harness/path_texts.h"

#include "harness/chosen_value.h"
#include "harness/finding.h"
#include "harness/open_file.h"
#include "harness/seed_files.h"
#include "harness/survey.h"
#include "paths/language/query_parser.h"

namespace cux::fuzz {
namespace {

constexpr u32 kFormatCodes[] = {kFormatNone, kFormatZrw,    kFormatTiffRaw, kFormatZr2, kFormatJpeg,
                                kFormatTiff, kFormatBitmap, kFormatMov,     kFormatMp4, kFormatZr3};

/// The richest file of each format.
const std::vector<std::string>& Files() {
  // Built once, on the first call. A script picks by position, so a new order makes stored scripts
  // open other files.
  static const std::vector<std::string> files = {
      JpegSeeds().front(), TiffSeeds().front(), Zr2Seeds().front(),
      ZrwSeeds().front(),  Zr3Seeds().front(),  TiffRawSeeds().front(),
      MovSeeds().front(),  Mp4Seeds().front(),  BitmapSeeds().front()};
  return files;
}

/// Bytes from 0xC0 on stand for surrogates, so that texts have whole and broken pairs.
std::u16string PathText(std::string_view bytes) {
  std::u16string text = Widened(bytes);
  for (char16_t& c : text) {
    // Steps of 0x20 spread 64 bytes over the whole surrogate range: 0xC0 to 0xDF give the high
    // halves 0xD800 to 0xDBE0, and 0xE0 to 0xFF the low halves 0xDC00 to 0xDFE0.
    if (c >= 0xC0) c = static_cast<char16_t>(0xD800 + (c - 0xC0) * 0x20);
  }
  return text;
}

/// All that the elements from the cursor on say of themselves.
std::u16string Spelled(CuxPathBlockList_i& list) {
  std::u16string spelled;
  // Next moves the list's own cursor, so a list can be spelled only once.
  while (BlockInfo_i* element = list.Next()) {
    Expect(element->Validate() == BlockValidity::Valid, "a parsed element is valid");
    spelled += KeyStep(element->GetKeyValue()) + IndexStep(element->GetOccurrence()) +
               element->GetName() + element->GetText1() + element->GetText2() + element->GetText3();
    for (u32 i = 0; i < element->GetIndexCount(); ++i) spelled += IndexStep(element->GetIndex(i));
  }
  return spelled;
}

void Parse(const std::u16string& text, u32 format_code) {
  Ref<CuxPathBlockList_i> list;
  if (Failed(ParsePathString(text.c_str(), list.Put(), format_code))) return;
  Ref<CuxPathBlockList_i> clone;
  Ref<CuxPathBlockList_i> view;
  // Both copies are made before Spelled moves the cursor of the list, so that all three are walked
  // from the same place.
  Check(list->Clone(clone.Put(), false));
  Check(list->CreateView(view.Put()));
  const std::u16string spelled = Spelled(*list);
  Expect(Spelled(*clone) == spelled && Spelled(*view) == spelled, "copies of a path equal it");
}

}  // namespace

void ExercisePathText(std::string_view text, Script script) {
  const std::u16string path = PathText(text);
  for (const u32 format_code : kFormatCodes) Parse(path, format_code);

  OpenFile file(script.Among(Files()));
  CuxRootBlockParse_i& root = file.Root();
  Probe(root, path);
  Ignore(root.GetChildNames(path.c_str(), NewVariant().Get()));
  const Ref<CuxVariant_i> value = ChooseValue(script, ChooseShape(script));
  Trace("SetValue", path, ResultName(root.SetValue(path.c_str(), value.Get())));
  Probe(root, path);
  // Beyond the script's end Byte gives 0, and 0 % 2 is not 1, so an empty script never removes.
  if (script.OneIn(2)) Trace("Remove", path, ResultName(root.Remove(path.c_str())));
  if (const std::optional<test::Blob> saved = file.SaveOverSource()) {
    const OpenFile reopened(*saved);
    // The edits may leave a file that no longer opens, which is no failure here; only a root that
    // was opened can be probed.
    if (Succeeded(reopened.OpenResult())) Probe(reopened.Root(), path);
  }
}

std::vector<std::string> PathSeeds() {
  return {
      "/app1/tiff/[1]ifd/{ushort=0x0103}[0]",
      "@[2:1],/$(EXIF)/makernote/{int=01}[*]",
      "/$(IFD)/{ulonglong=258}[0][1]/",
      "/$(IIM)/{uchar=25}",
      "/$(XMP)/<xmpalt>dc:title/{'x-default'}",
      "/$(XMP)/<xmpseq>xmpMM:History/{uint=1}/stEvt:action",
      "/$(XMP)/<xmpstruct>exif:Flash/<xmpbag>dc:subject/{long=2}",
      "/app2/mpf/ifd/mpentry/[1]mpdata/size",
      "/sof/<sofprop>width",
      "/$(OPTIONALDATA)/{short=245}/{char=1}",
      "/$(DECAMERA)/{ulong=0x080A}[1]",
      "/moov/meta/ilst['key:title, ctry:DE,lang:deu']",
      "/moov/meta/ilst['index:1']/data",
      "/moov/udta/loci/<moovprop>Name",
      "/moov/[2]trak/Samples/[0]Sample/Metadata",
      "/$(BMPINFO)/<bmpprop>width",
  };
}

}  // namespace cux::fuzz
