/*
 * Derives a path for an edit from the script: first a base path, known or surveyed, then a byte
 * that keeps or bends it. Remainders 1 to 9 of 20 bend it and the other eleven keep it, so that
 * many edits hit something that exists. The same script position and the same survey give the same
 * path, on which a follower of an Editor relies.
 */
#include "harness/chosen_path.h"

namespace cux::fuzz {
namespace {

constexpr std::u16string_view kSteps[] = {
    u"exif",
    u"gps",
    u"interop",
    u"makernote",
    u"image",
    u"xmp",
    u"iptc",
    u"psir",
    u"heap",
    u"optionalxmp",
    u"unknown",
    u"xmp:Rating",
    u"xmp:Label",
    u"<xmpbag>dc:subject",
    u"<xmpseq>dc:creator/{uint=1}",
    u"<xmpalt>dc:title/{'x-default'}",
    u"<xmpalt>dc:rights/{'de-DE'}",
    u"<xmpstruct>exif:Flash/exif:Fired",
    u"<xmpseq>xmpMM:History/{uint=1}/stEvt:action",
    u"{'it'}",
    u"{uint=1}",
    u"{uint=2}",
    u"{uint=25}",
    u"{uint=271}",
    u"{uint=315}",
    u"{uint=1061}",
};

/// The path with its last step replaced by the n-th of that name.
std::u16string WithOccurrence(const std::u16string& path, u32 n) {
  // In "/ifd/[1]exif" the step starts at 5 and the name at 8, so the old index is dropped. For "/"
  // the step is the end of the string, where reading the terminator is allowed.
  const std::size_t step = path.rfind(u'/') + 1;
  const std::size_t name = path[step] == u'[' ? path.find(u']', step) + 1 : step;
  return path.substr(0, step) + IndexStep(n) + path.substr(name);
}

}  // namespace

std::u16string ChoosePath(Script& script, const Survey& survey, KnownPaths known) {
  // OneIn comes first, so the script is read alike whether or not there are known paths.
  const bool is_known = script.OneIn(4) && !known.empty();
  const std::u16string path(is_known ? script.Among(known) : script.Among(survey).path);
  const std::u16string parent = path == u"/" ? path : path + u'/';
  switch (script.Byte() % 20) {
    case 1:
      return parent + KeyStep(script.Word());
    case 2:
    case 3:
      return parent + std::u16string(script.Among(kSteps));
    case 4:
      return path.substr(0, path.rfind(u'/') + 1) + KeyStep(script.Word());
    case 5:
      return WithOccurrence(path, script.Byte() % 4);
    case 6:
      return path + IndexStep(script.Byte() % 4);
    case 7:
      // With append the first index is drawn before the second. Joined by + alone, the two draws
      // would have no fixed order.
      return (path + IndexStep(script.Byte())).append(IndexStep(script.Byte() % 4));
    case 8:
      return path + u"[*]";
    case 9:
      return u"@[2:1]," + path;
    default:
      return path;
  }
}

}  // namespace cux::fuzz
