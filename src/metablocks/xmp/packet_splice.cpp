#include "metablocks/xmp/packet_splice.h"

#include <algorithm>
#include <map>
#include <vector>

#include "metablocks/xmp/packet_scan.h"
#include "runtime/object/boundary.h"

namespace cux::metablocks::xmp {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";
constexpr std::string_view kTrailerStart = "<?xpacket end";

/// `length` bytes at `at` become `text`.
struct TextEdit {
  std::size_t at;
  std::size_t length;
  std::string text;
};

/// Where the white space in front of `at` starts.
std::size_t SpaceBefore(std::string_view text, std::size_t at) {
  const std::size_t last = text.find_last_not_of(kWhiteSpace, at == 0 ? 0 : at - 1);
  return last == std::string_view::npos || at == 0 ? 0 : last + 1;
}

/// An element property from its '<' on.
std::size_t StartOf(const PropertyName& property) { return property.at - 1; }

/// The one property of this name; nothing where there is none, and a failure where there are more.
std::optional<const PropertyName*> Find(const Outline& outline, const PropertyKey& key) {
  const PropertyName* found = nullptr;
  for (const PropertyName& property : outline.properties) {
    if (property.uri != key.uri || property.local != key.local) continue;
    if (found) return std::nullopt;
    found = &property;
  }
  return found;
}

/// The rdf:Description that a new property of `uri` joins: one that holds the namespace's
/// properties, else the last.
u32 DescriptionFor(const Outline& outline, std::string_view uri) {
  const auto same = std::ranges::find(outline.properties, uri, &PropertyName::uri);
  return same != outline.properties.end() ? same->description
                                          : Narrow<u32>(outline.descriptions.size() - 1);
}

/// The element as the toolkit wrote it, with the declarations of its prefixes that are not in
/// scope where it goes, or not with the same namespace.
std::optional<std::string> Fragment(std::string_view serialised, const Outline& written,
                                    const PropertyName& property, const Bindings& here) {
  if (property.is_attribute) return std::nullopt;
  std::string fragment(serialised.substr(StartOf(property), property.end - StartOf(property)));
  const Namespaces own = DeclaredNamespaces(fragment);
  const Bindings& there = written.descriptions[property.description].bindings;
  std::string declarations;
  for (const std::string_view prefix : PrefixesUsedIn(fragment)) {
    if (own.contains(prefix)) continue;
    const std::optional<std::string_view> uri = UriIn(there, prefix);
    if (!uri) return std::nullopt;
    if (UriIn(here, prefix) == uri) continue;
    declarations.append(" xmlns:").append(prefix).append("=\"").append(*uri).append("\"");
  }
  fragment.insert(1 + property.length, declarations);
  return fragment;
}

/// What goes in front of a property added to a Description: the white space of its last element
/// property, or of its end tag and one more space.
std::string IndentIn(std::string_view stored, const Outline& outline, u32 description,
                     std::optional<std::size_t> last_end) {
  const DescriptionPlace& place = outline.descriptions[description];
  if (last_end) {
    const auto last = std::ranges::find(outline.properties, *last_end, &PropertyName::end);
    const std::size_t start = StartOf(*last);
    return std::string(
        stored.substr(SpaceBefore(stored, start), start - SpaceBefore(stored, start)));
  }
  if (!place.end_tag_at) return {};
  const std::size_t end = *place.end_tag_at;
  std::string indent(stored.substr(SpaceBefore(stored, end), end - SpaceBefore(stored, end)));
  if (indent.find('\n') != std::string::npos) indent += ' ';
  return indent;
}

}  // namespace

std::optional<std::string> Spliced(std::string_view stored, std::string_view serialised,
                                   const Model& model) {
  const Outline before = OutlineOf(stored);
  if (before.descriptions.empty()) return std::nullopt;
  const Outline written = OutlineOf(serialised);

  std::vector<TextEdit> edits;
  /// The fragments that each Description gains, in the order of the serialisation.
  std::map<u32, std::vector<std::string>> added;
  for (PropertyKey key : model.Touched()) {
    // A kept alias is stored under its own namespace.
    if (IsMaskedUri(key.uri)) key.uri.resize(key.uri.size() - MaskedUri("").size());
    const std::optional<const PropertyName*> old = Find(before, key);
    const std::optional<const PropertyName*> now = Find(written, key);
    if (!old || !now) return std::nullopt;
    if (!*old && !*now) continue;
    const u32 description = *old ? (*old)->description : DescriptionFor(before, key.uri);
    std::optional<std::string> fragment;
    if (*now) {
      fragment = Fragment(serialised, written, **now, before.descriptions[description].bindings);
      if (!fragment) return std::nullopt;
    }
    if (*old && !(*old)->is_attribute && fragment) {
      edits.push_back({StartOf(**old), (*old)->end - StartOf(**old), std::move(*fragment)});
      continue;
    }
    if (*old) {
      const std::size_t start = (*old)->is_attribute ? (*old)->at : StartOf(**old);
      const std::size_t from = SpaceBefore(stored, start);
      edits.push_back({from, (*old)->end - from, {}});
    }
    if (fragment) added[description].push_back(std::move(*fragment));
  }

  for (auto& [description, fragments] : added) {
    const DescriptionPlace& place = before.descriptions[description];
    std::optional<std::size_t> last_end;
    for (const PropertyName& property : before.properties) {
      if (property.description == description && !property.is_attribute) last_end = property.end;
    }
    const std::string indent = IndentIn(stored, before, description, last_end);
    std::string text;
    for (const std::string& fragment : fragments) text.append(indent).append(fragment);
    if (last_end) {
      edits.push_back({*last_end, 0, std::move(text)});
    } else if (place.end_tag_at) {
      edits.push_back({place.content_at, 0, std::move(text)});
    } else {
      // An empty element gains an end tag.
      const std::size_t close = place.content_at - 2;
      if (stored.substr(close, 2) != "/>") return std::nullopt;
      edits.push_back({close, 2, '>' + text + "</" + std::string(place.name) + '>'});
    }
  }

  std::ranges::sort(edits, std::ranges::greater{}, &TextEdit::at);
  std::string text(stored);
  for (const TextEdit& edit : edits) text.replace(edit.at, edit.length, edit.text);
  return text;
}

PaddingPlace PaddingOf(std::string_view packet) {
  const std::size_t trailer = packet.rfind(kTrailerStart);
  const std::size_t end = trailer == std::string_view::npos ? packet.size() : trailer;
  return {SpaceBefore(packet, end), end};
}

}  // namespace cux::metablocks::xmp
