/*
 * Names class ids as compile-time constants, which serve as keys for class table rows and for
 * creation by id. Nothing here keeps a class internal: that follows from making its row with
 * InternalClass, since CreatePublicClassInstance answers ResultClassNotAvailable for such an id.
 */
#pragma once

#include "cux/guid.h"

/// The classes that only the library itself creates.
namespace cux::ClassId {

// Values and streams.
constexpr GUID OffsetStream = MakeGuid("799EE7CB-77D6-4F4F-BE82-E632F9181724");

// The parser framework.
constexpr GUID ModificationStatus = MakeGuid("328B9CA1-3782-AF41-953A-B091022CB3F6");

// Movies.
constexpr GUID AtomNode = MakeGuid("352A87FA-20FC-EC4F-A4D4-24E497797FFA");
// Being constexpr at namespace scope, each id has its own copy in every source file that includes
// it, so compare ids by value, not by address.
constexpr GUID AtomBlockNode = MakeGuid("F63F51E7-4624-9541-811E-9EBBD595C239");
constexpr GUID AtomFreeNode = MakeGuid("D8A4255F-2A6C-EE4A-BC0F-3B688032ECBA");
constexpr GUID AtomItemListBlockNode = MakeGuid("2B254446-EF8A-0448-BFC5-651DEACD4C82");
constexpr GUID AtomItemListDataNode = MakeGuid("C7C03B64-D6B9-D547-94B0-E82A700B63A4");
constexpr GUID AtomItemListStructureNode = MakeGuid("6CE98698-13D9-B545-BEED-BD3A49750447");
constexpr GUID AtomLocaleTableNode = MakeGuid("698FB59A-1554-984C-97EE-A79536B883B0");
constexpr GUID AtomMdtaNode = MakeGuid("9B5C0977-6BF1-0C41-A792-13AB1E4736FE");
constexpr GUID AtomTHMNode = MakeGuid("68FCCBDA-C7DB-2D4C-9A3D-ECC0BA25EBAD");
constexpr GUID AtomXMPNode = MakeGuid("071CD18D-B4DE-6B42-8ADC-A6CCA90BAF4E");

// ZR3 files.
constexpr GUID ZRXTiffParser = MakeGuid("05D89A17-50CE-784C-8A93-26D53C27B9B4");
// A constant registers nothing by itself; CreateClassInstance needs a row that pairs the id with a
// creator.
constexpr GUID ZRXIfdParser = MakeGuid("F00B0EEC-9D73-7C46-815A-B9959593C340");
constexpr GUID ZRXExifParser = MakeGuid("8B0EE426-B26D-C146-AF2A-B2BB34401320");
constexpr GUID ZRXMakernoteParser = MakeGuid("2F381B80-4F79-EE42-8F54-3A61DC7EEDFF");
constexpr GUID ZRXGpsParser = MakeGuid("293DB874-D344-5344-97A2-89B2708509D9");

}  // namespace cux::ClassId
