/*
 * Reads, sets and removes the node at the end of a resolved path, choosing the model call by the
 * kind of the last step. Items and languages are looked up inside their holder, the array, while
 * other steps mean the holder itself. Setting creates missing nodes first and can fail after it
 * has changed the model, so it relies on an undo such as the one in Packet::Edit.
 */
#include "metablocks/xmp/leaf_values.h"

#include <string>
#include <vector>

#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::metablocks::xmp {
namespace {

/// The toolkit takes item 0 for an error, and prints it.
bool HasItem(const Model& model, const Address& array, u32 number) {
  return number != 0 && model.Has(array.Item(number));
}

Result GetText(const std::string& text, CuxVariant_i& value) {
  return value.SetText(FromUtf8Text(text).c_str());
}

Result GetLanguage(const Model& model, const Target& target, CuxVariant_i& value) {
  if (!target.HolderNode().Is(kAlternativeText)) return ParseResultNotFound;
  const auto text = model.GetLocalizedText(target.Holder(), target.Language());
  return text ? GetText(*text, value) : ParseResultNotFound;
}

// Reads one item, or the whole array from item 1 up to the first number without an item. The texts
// are stored only at the end, so an item that is no text leaves `value` alone even when texts came
// before it.
Result GetArrayItemValue(const Model& model, const Target& target, CuxVariant_i& value,
                         bool& composite) {
  const Address& array = target.Holder();
  const bool single = target.Last().IsItem();
  const u32 first = single ? target.Last().item : 1;
  if (!HasItem(model, array, first)) {
    // Item 5 of an array of three is out of range; without even a first item, there is nothing to
    // find.
    return HasItem(model, array, 1) ? ParseResultOutOfRange : ParseResultNotFound;
  }
  std::vector<std::u16string> texts;
  for (u32 number = first; const auto item = model.Get(array.Item(number)); ++number) {
    composite = item->Form() != kSimple;
    if (composite) return ResultOk;
    texts.push_back(FromUtf8Text(item->value));
    if (single) break;
  }
  SetTexts(value, texts);
  return ResultOk;
}

void SetArrayItemValue(Model& model, const Target& target, CuxVariant_i& value) {
  const Address& array = target.Holder();
  u32 number = 1;
  if (target.Last().IsItem()) {
    number = target.Last().item;
    // Items may be replaced or appended, but without a gap: with three items, 4 is accepted and 5
    // is not. Item 0 is refused here too.
    Require(number == 1 || (number > 1 && HasItem(model, array, number - 1)),
            ParseResultOutOfRange);
  } else if (target.IsPresent()) {
    // Empties the array but keeps its form, so that old items beyond the new texts do not survive.
    model.Set(array, {}, target.HolderNode().Form());
  }
  const std::vector<std::u16string_view> texts = TextsOf(value);
  // An item of alternative text needs a language, which no item number gives. The toolkit would
  // write the packet without, and then refuse to read it.
  const bool replaces_one_item =
      target.Last().IsItem() && texts.size() == 1 && HasItem(model, array, number);
  Require(!target.IsPresent() || !target.HolderNode().Is(kAlternativeText) || replaces_one_item,
          ParseResultBadData);
  for (u32 i = 0; i < texts.size(); ++i) {
    if (i == 0) {
      model.Set(array.Item(number), ToUtf8Text(texts[i]), kReplace);
    } else {
      // Texts a, b and c set at item 2 replace it with a, then b goes in after item 2 and c after
      // item 3. The old item 3 becomes item 5.
      model.InsertItemAfter(array, number + i - 1, ToUtf8Text(texts[i]));
    }
  }
}

std::string SingleText(CuxVariant_i& value) {
  Require(!ShapeOf(value).is_array, ParseResultUnexpectedClass);
  return ToUtf8Text(TextsOf(value).at(0));
}

// A second item shows that something remains after the removal. Otherwise the array itself goes,
// so that no empty array is left.
void RemoveArrayItemOrArray(Model& model, const Address& array, const Address& item) {
  model.Delete(HasItem(model, array, 2) ? item : array);
}

}  // namespace

bool LeafExists(const Model& model, const Target& target) {
  return target.IsPresent() &&
         (!target.Last().IsItem() || HasItem(model, target.Holder(), target.Last().item));
}

Result GetLeafText(const Model& model, const Target& target, CuxVariant_i& value, bool& composite) {
  composite = target.Last().id == ElementId::XmpStruct;
  switch (target.Last().id) {
    case ElementId::XmpStruct:
      return ResultOk;
    case ElementId::XmpProperty:
      return GetText(target.HolderNode().value, value);
    case ElementId::XmpAlternative:
    case ElementId::XmpLanguage:
      return GetLanguage(model, target, value);
    default:
      return GetArrayItemValue(model, target, value, composite);
  }
}

void SetLeafText(Model& model, const Target& target, CuxVariant_i& value) {
  if (!target.IsPresent()) {
    target.CreateMissingNodes(model);
    // For an item, the array must exist by now, since the item is set inside it.
    Require(target.Last().IsNamed() || model.Has(target.Holder()), ParseResultFailed);
  }
  switch (target.Last().id) {
    case ElementId::XmpStruct:
      Fail(ParseResultInvalidRequest);
    case ElementId::XmpProperty:
      return model.Set(target.Holder(), SingleText(value));
    case ElementId::XmpAlternative:
    case ElementId::XmpLanguage:
      // The toolkit sets languages only in alternative text, or in an alternative without items.
      Require(!target.IsPresent() || target.HolderNode().Is(kAlternativeText) ||
                  !HasItem(model, target.Holder(), 1),
              ParseResultNotFound);
      // Unlike SetOneLanguage in the object merge, this call can also change other languages.
      return model.SetLocalizedText(target.Holder(), target.Language(), SingleText(value));
    default:
      return SetArrayItemValue(model, target, value);
  }
}

void RemoveLeaf(Model& model, const Target& target) {
  const Address& holder = target.Holder();
  if (target.Last().IsItem()) {
    Require(LeafExists(model, target), ParseResultOutOfRange);
    RemoveArrayItemOrArray(model, holder, target.Own());
  } else if (target.Last().IsLanguage()) {
    const Address item = holder.Language(target.Language());
    // Without this check, asking for a language that an array of one item lacks would delete the
    // whole array.
    Require(model.Has(item), ParseResultNotFound);
    RemoveArrayItemOrArray(model, holder, item);
  } else {
    model.Delete(holder);
  }
}

}  // namespace cux::metablocks::xmp
