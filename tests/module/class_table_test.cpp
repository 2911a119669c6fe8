// The ids here are written out again on purpose: they are the contract with clients that have no
// headers.

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "runtime/object/class_table.h"
#include "support/client.h"

namespace cux::test {
namespace {

constexpr std::pair<const char*, GUID> kInterfaces[] = {
    {"ClassFactory", MakeGuid("01050920-0000-0000-0000-000000000003")},
    {"ParseFactory", MakeGuid("EE80F654-66EB-374B-B667-8390C8309C7F")},
    {"Stream", MakeGuid("4CF37F9A-988D-0245-B07C-0C9234013C72")},
    {"Stream64", MakeGuid("14BE9FBA-1611-7D4E-8B95-A9C48AA7600D")},
    {"FileStream", MakeGuid("984FEA08-53B6-C449-B6EF-4BE1D65FCBCC")},
    {"MemoryStream", MakeGuid("3567F2D0-7C23-4340-82F2-F150C7E0EC52")},
    {"TemporaryFileStream", MakeGuid("110FBA01-DF62-7F4C-8DE9-10BFC2AC8B08")},
    {"OffsetStream", MakeGuid("B03D0F3C-53FE-2246-9A08-F9A6F9F3F159")},
    {"Variant", MakeGuid("B983D108-97D8-C44A-85D5-1381032C8C99")},
    {"ModStatusPrivate", MakeGuid("3D72D4F1-8554-3142-B992-12ECDA1FC8E1")},
    {"BlockParse", MakeGuid("22C35B36-5A4E-734A-830A-B0790340B918")},
    {"ParsePrivate", MakeGuid("A1FAD449-F571-A546-8888-23D6A1D6AC78")},
    {"BlockParsePrivate", MakeGuid("C6CDBFB6-FF11-3B43-A56B-E1B00B161057")},
    {"MetaBlockParsePrivate", MakeGuid("E6F5192A-FE89-4748-A6F9-D8E2595D5363")},
    {"RootBlockParse", MakeGuid("EE9895A4-1CEE-5B4C-9C92-3B71D9F56564")},
    {"RootBlockParsePrivate", MakeGuid("43472921-3384-FB4D-87A1-346AC27E2AB6")},
    {"FileBlockParsePrivate", MakeGuid("0B79F2F7-E09C-614D-AF34-1F9B951CE14F")},
    {"ParseConfig", MakeGuid("233A1549-3E16-D24D-8464-375F741E1C60")},
    {"IFDBlockParsePrivate", MakeGuid("AF1209E9-9D42-6A42-A87E-4E8AE8480EEF")},
    {"IFDBlockParseZR2Private", MakeGuid("92DB0729-8AAD-0B45-AFF5-2E39E7519DCA")},
    {"ExifBlockParsePrivate", MakeGuid("2A7AA00D-B51B-CB44-AE0C-25B30620CD02")},
    {"GPSBlockParsePrivate", MakeGuid("510058C7-E96C-794A-BEE7-5CD5A9E9CD87")},
    {"InteropBlockParsePrivate", MakeGuid("053B468E-DEA9-274E-86C4-A9F1E0F0A38B")},
    {"MakerNoteBlockParsePrivate", MakeGuid("DC55A00F-33A6-5342-81F7-7E14C9B8DE6C")},
    {"ZRXTiffParser", MakeGuid("8C48B246-3F40-6E4A-8311-E0906026F39B")},
    {"XMPBlockParsePrivate", MakeGuid("B3267169-AAE5-C94F-96AB-D4D24A83D62F")},
    {"IPTCBlockParsePrivate", MakeGuid("D13A0959-411B-F647-A53A-0EC24DBFD939")},
    {"PSIRBlockParsePrivate", MakeGuid("8A4A75AA-2BB5-5F4D-AB5E-0055F4E18476")},
    {"OptionalBlockParsePrivate", MakeGuid("A3BD6075-38AA-994A-B2B1-D10F7EA86D45")},
    {"JpegParsePrivate", MakeGuid("3C9432EA-BF48-4F43-A22C-784B9AB91FD2")},
    {"JPEGMarkerParsePrivate", MakeGuid("A7F9A9A3-6BE4-6B4D-8196-CBC777A02B74")},
    {"JPEGSOFParserPrivate", MakeGuid("B737CECA-C463-EC43-81CA-10B6B326F048")},
    {"AtomBlockParsePrivate", MakeGuid("A4B518DC-32AA-A749-8C47-75302128B4D4")},
    {"AtomItemListParsePrivate", MakeGuid("B4388404-4D87-FE46-AC17-0D4C6E8B537D")},
    {"AtomKeysBlockParsePrivate", MakeGuid("32F29E98-07FD-0249-B731-171531AF798B")},
    {"AtomLocaleTableParsePrivate", MakeGuid("A5016ABF-D235-FD4D-8F4C-14B2D99CB82A")},
    {"AtomNodePrivate", MakeGuid("D0138BE1-7D1F-A043-85C4-797CA4602BB7")},
    {"AtomFreeNodePrivate", MakeGuid("A6806015-BEB0-E44D-BA46-6D5BD62104C9")},
    {"AtomItemListBlockNodePrivate", MakeGuid("6677D150-D98F-E543-A936-7250867FFD19")},
    {"AtomItemListDataNodePrivate", MakeGuid("6DDC596D-2967-924E-B999-8CA11174DED2")},
    {"AtomItemListStructureNodePrivate", MakeGuid("F224C74A-DB20-2D4B-B706-8D56EABBEFB2")},
    {"AtomMdtaNodePrivate", MakeGuid("3FDC8377-FFA1-8547-BDEB-DBA8BD72410E")},
    {"OffsetTableParserPrivate", MakeGuid("F0A6C97C-BC54-BD4B-94A4-4B43575E15F0")},
    {"BitmapHeaderParsePrivate", MakeGuid("E1C99558-F470-C84B-B15C-432A91FDD251")},
    {"BitmapInfoOS2ParsePrivate", MakeGuid("ED8E01EA-DA5B-6D4D-8FD5-03A91BCCE0D4")},
    {"BitmapInfoWindowsParsePrivate", MakeGuid("BDB9A312-A41B-9946-8992-E7D72BC91A90")},
};

const std::string kRoot =
    "BlockParse RootBlockParse RootBlockParsePrivate ParsePrivate FileBlockParsePrivate "
    "ParseConfig ";
const std::string kBlock = "BlockParse ParsePrivate BlockParsePrivate MetaBlockParsePrivate ";
const std::string kBoxParser = "BlockParse ParsePrivate BlockParsePrivate AtomBlockParsePrivate ";

struct Class {
  GUID id;
  std::string interfaces;
};

const Class kPublicClasses[] = {
    {MakeGuid("461AA815-8876-7649-B62B-DD8C4B252142"), "ClassFactory ParseFactory"},
    {MakeGuid("7A3A2587-2111-414E-8C00-4152BF0A3DBB"), "Variant"},
    {MakeGuid("035299D4-6010-F840-9533-9E711BAFC382"), "Stream Stream64 MemoryStream"},
    {MakeGuid("05DDDDE5-09C1-0249-91C7-08856E639044"), "Stream Stream64 FileStream"},
    {MakeGuid("110E98E7-A27C-E540-A913-3BBAD20B98A7"), "Stream Stream64 TemporaryFileStream"},
    {MakeGuid("A4A54C89-6449-F244-A79C-12A9E9068B5F"), "Stream Stream64 FileStream"},
    {MakeGuid("02A3C5B8-57C8-4A4A-ADF8-0DB42BB29094"), kRoot},
    {MakeGuid("F0706288-7D53-194F-880E-48A6A37F2727"), kRoot},
    {MakeGuid("7D40933F-7620-0448-A57C-44A7D9D73056"), kRoot + "JpegParsePrivate"},
    {MakeGuid("BFB54A36-29B2-B147-A697-F8AA5DCB9E6A"), kRoot},
    {MakeGuid("56A37550-E4B6-BA44-821A-D048DE4DEEC0"), kRoot},
    {MakeGuid("08BFCA3F-9EAC-5D46-9510-8A2C1FC47C01"), kBlock},
    {MakeGuid("7E89904B-21A4-444F-B951-1E97433CE234"), kBlock + "IFDBlockParsePrivate"},
    {MakeGuid("9E06CC2F-CFFD-D245-9DE1-E7474A14A6B5"), kBlock + "ExifBlockParsePrivate"},
    {MakeGuid("43288A40-BD1B-5A40-8994-8541CE61A3EB"), kBlock + "GPSBlockParsePrivate"},
    {MakeGuid("A2E415A0-C5C9-A641-AA9B-6801784882F8"), kBlock + "XMPBlockParsePrivate"},
    {MakeGuid("CDF909BD-19FA-6346-9E7B-7C8790EF047C"), kBlock + "IPTCBlockParsePrivate"},
    {MakeGuid("A57B980B-A875-D44C-A39F-2BA606D29708"), kBlock + "PSIRBlockParsePrivate"},
    {MakeGuid("129B8780-FECD-D848-988C-8E6C6C01705F"), kBlock + "InteropBlockParsePrivate"},
    {MakeGuid("F3DC8638-98D5-7048-AF07-24E556F91A31"), kBlock + "MakerNoteBlockParsePrivate"},
    {MakeGuid("90AC6077-C77B-8A4D-B439-8710EAA5F6E8"), kBlock + "OptionalBlockParsePrivate"},
    {MakeGuid("B2F7A0F9-AEE9-8340-9EC6-BD2D57CF118B"), kBlock},
    {MakeGuid("5D3D02FE-9707-B544-99FE-5B6C7523BD15"), kRoot},
    {MakeGuid("BD8D918A-4571-574A-8B5B-8D6B64DEE1C6"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("86FC881D-58F4-DF45-8186-EB0DA7915CE4"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("445DF077-94A1-1B4F-9F2D-CE767949FCBE"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("1FECCF8A-91C5-6E41-B6FF-C6A0EE315EA7"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("4CBBFE51-936F-B14D-99CB-AD9092ED5DC8"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("D7B6C5CC-91B3-1848-A565-AB6799DC6484"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("80794192-076D-B443-BE9E-B0371F6E8368"), kBlock + "BitmapHeaderParsePrivate"},
    {MakeGuid("9546237E-4633-8E43-8EF8-CC31608B0CC2"), kBlock + "BitmapInfoOS2ParsePrivate"},
    {MakeGuid("E41115A1-DA80-D049-B0FC-C4CB680BF9F8"), kBlock + "BitmapInfoWindowsParsePrivate"},
    {MakeGuid("381FD7F3-2471-6E44-A8CD-06E7C0C5BCDF"), kRoot},
    {MakeGuid("E8687405-FCCA-544D-8151-F11594123FCB"), kBlock + "OffsetTableParserPrivate"},
    {MakeGuid("14C385C2-8AD0-E24B-9217-425CC9D6F7B9"), kBlock + "OffsetTableParserPrivate"},
    {MakeGuid("D47E871C-D751-B64A-BCD0-CE76AA86C9A1"), kBlock + "JPEGMarkerParsePrivate"},
    {MakeGuid("F3B226A3-BCD6-8C4A-A409-A1F4D11140C4"),
     kBlock + "JPEGMarkerParsePrivate JPEGSOFParserPrivate"},
    {MakeGuid("B3F7A872-4F93-2C4D-B2EC-77C24F15C6F1"),
     kBlock + "IFDBlockParsePrivate IFDBlockParseZR2Private"},
    {MakeGuid("AF510711-AE1A-214E-9D57-A21D526F5FCB"), kBlock + "IFDBlockParsePrivate"},
    {MakeGuid("3775259C-6E62-7A48-A9A5-42140D2013D9"), kBoxParser},
    {MakeGuid("17290FB2-E777-8F40-ACEB-2810752A84BA"), kBoxParser + "AtomKeysBlockParsePrivate"},
    {MakeGuid("BE9FC75B-44E3-434F-8900-834C0BE22E80"),
     "BlockParse BlockParsePrivate AtomBlockParsePrivate AtomItemListParsePrivate"},
    {MakeGuid("89A5C083-42A2-9744-B02F-7AD54E7E7955"), kBoxParser},
    {MakeGuid("CCD48A8B-484A-E84E-9DE7-1AFA4EB0208C"), kBoxParser},
    {MakeGuid("3A79941A-468D-B143-87DB-2D86EE0406D1"), kBoxParser},
    {MakeGuid("6824FBFE-F69E-9D49-9320-1AA61D43D043"), kBoxParser},
    {MakeGuid("B7477F7A-1FAF-114C-919A-5F16091B6E7C"), kBoxParser},
    {MakeGuid("DA8ACFB8-58EC-6C4B-8770-E3EEE9FC6A94"), kBoxParser + "AtomLocaleTableParsePrivate"},
    {MakeGuid("B414432E-08B5-6641-B261-A2F23C23A6EF"), kRoot},
    {MakeGuid("B7612891-A5C7-6B49-AA9E-65C72DAD63D4"), kRoot},
    {MakeGuid("1C36B665-8EF8-FF47-9B82-D3FEBB3D91F4"), kBoxParser},
    {MakeGuid("DC7F538F-1388-9144-A59D-7FF814DAC676"), kBoxParser},
    {MakeGuid("B8BDC7E9-3AF7-5B4A-9A63-1D4989982C45"), kBoxParser},
    {MakeGuid("3DA176C3-9DC2-6349-9841-19B3E6675F40"), kBoxParser},
    {MakeGuid("EC9B9225-F86B-D845-8605-518B488FDCE8"), kBoxParser},
    {MakeGuid("AEAEA87D-3D8B-4742-B4E1-31F19652DAA5"), kBoxParser},
    {MakeGuid("ED37E25D-DA15-BE42-826A-6DC177B5D5D8"), kBoxParser},
    {MakeGuid("EB8A8D5E-5854-5742-A59F-A3F7623445F6"), kBlock},
    {MakeGuid("97E0FC38-111E-0F44-8455-F815BDE2CD27"), kBlock + "IFDBlockParsePrivate"},
    {MakeGuid("43FAEC15-D0A9-3446-9DEC-19F7FFB75CEA"), kRoot},
    {MakeGuid("A3B5F43D-C670-6342-8D8D-2100B4035705"), kBlock},
    {MakeGuid("5301F6A2-9778-A649-B139-0D20214F84A7"), kBlock + "OffsetTableParserPrivate"},
    {MakeGuid("BE7EEB37-52E6-924A-B879-C16FBDAA45CA"),
     "BlockParse RootBlockParse RootBlockParsePrivate"},
};

const Class kInternalClasses[] = {
    {MakeGuid("328B9CA1-3782-AF41-953A-B091022CB3F6"), "ModStatusPrivate"},
    {MakeGuid("352A87FA-20FC-EC4F-A4D4-24E497797FFA"), "AtomNodePrivate"},
    {MakeGuid("F63F51E7-4624-9541-811E-9EBBD595C239"), "AtomNodePrivate"},
    {MakeGuid("D8A4255F-2A6C-EE4A-BC0F-3B688032ECBA"), "AtomNodePrivate AtomFreeNodePrivate"},
    {MakeGuid("2B254446-EF8A-0448-BFC5-651DEACD4C82"),
     "AtomNodePrivate AtomItemListBlockNodePrivate"},
    {MakeGuid("C7C03B64-D6B9-D547-94B0-E82A700B63A4"),
     "AtomNodePrivate AtomItemListBlockNodePrivate AtomItemListDataNodePrivate"},
    {MakeGuid("6CE98698-13D9-B545-BEED-BD3A49750447"),
     "AtomNodePrivate AtomItemListStructureNodePrivate"},
    {MakeGuid("698FB59A-1554-984C-97EE-A79536B883B0"), "AtomNodePrivate"},
    {MakeGuid("9B5C0977-6BF1-0C41-A792-13AB1E4736FE"), "AtomNodePrivate AtomMdtaNodePrivate"},
    {MakeGuid("68FCCBDA-C7DB-2D4C-9A3D-ECC0BA25EBAD"), "AtomNodePrivate"},
    {MakeGuid("071CD18D-B4DE-6B42-8ADC-A6CCA90BAF4E"), "AtomNodePrivate"},
    {MakeGuid("799EE7CB-77D6-4F4F-BE82-E632F9181724"), "Stream OffsetStream"},
    {MakeGuid("05D89A17-50CE-784C-8A93-26D53C27B9B4"), kRoot + "ZRXTiffParser"},
    {MakeGuid("F00B0EEC-9D73-7C46-815A-B9959593C340"), kBlock + "IFDBlockParsePrivate"},
    {MakeGuid("8B0EE426-B26D-C146-AF2A-B2BB34401320"),
     kBlock + "IFDBlockParsePrivate ExifBlockParsePrivate"},
    {MakeGuid("2F381B80-4F79-EE42-8F54-3A61DC7EEDFF"),
     kBlock + "IFDBlockParsePrivate MakerNoteBlockParsePrivate"},
    {MakeGuid("293DB874-D344-5344-97A2-89B2708509D9"),
     kBlock + "IFDBlockParsePrivate GPSBlockParsePrivate"},
};

void ExpectInterfaces(const Class& expected) {
  SCOPED_TRACE(testing::Message() << "class " << std::hex << expected.id.data1);
  Ref<CuxUnknown_i> object;
  ASSERT_EQ(CreateClassInstance(expected.id, CuxUnknown_i::kIid, object.PutVoid()), ResultOk);
  std::set<std::string> answered;
  for (const auto& [name, iid] : kInterfaces) {
    Ref<CuxUnknown_i> face;
    if (object->QueryInterface(iid, face.PutVoid()) == ResultNoInterface) continue;
    answered.insert(name);
    EXPECT_EQ(As<CuxUnknown_i>(face).Get(), object.Get()) << name;
  }
  // Earlier builds answered this id with a pointer that was no interface.
  void* root = nullptr;
  EXPECT_EQ(object->QueryInterface(MakeGuid("9C26D693-9112-4AB5-A565-87008B23F342"), &root),
            ResultNoInterface);
  EXPECT_EQ(root, nullptr);
  std::istringstream names(expected.interfaces);
  EXPECT_EQ(answered, std::set<std::string>(std::istream_iterator<std::string>(names), {}));
}

TEST(ClassTable, EveryClassAnswersExactlyItsInterfaces) {
  for (const Class& row : kPublicClasses) ExpectInterfaces(row);
  for (const Class& row : kInternalClasses) ExpectInterfaces(row);
}

TEST(ClassTable, ClientsGetOnlyThePublicClasses) {
  for (const Class& row : kPublicClasses) EXPECT_TRUE(New<CuxUnknown_i>(row.id));
  int marker = 0;
  void* out = &marker;
  for (const Class& row : kInternalClasses) {
    EXPECT_EQ(CreateObject(row.id, CuxUnknown_i::kIid, &out), ResultClassNotAvailable);
    EXPECT_EQ(out, &marker);
  }
  EXPECT_EQ(CreateObject(GUID{}, CuxUnknown_i::kIid, nullptr), ResultNullArgument);
  EXPECT_EQ(CreateObject(ClassId::Variant, CuxStream_i::kIid, &out), ResultNoInterface);
  EXPECT_EQ(out, nullptr);
}

TEST(ClassTable, SevenClassesRefuseAnOutPointerThatHoldsAValue) {
  std::set<u32> refusing;
  for (const Class& row : kPublicClasses) {
    void* out = &refusing;
    if (CreateObject(row.id, CuxUnknown_i::kIid, &out) == ResultNullArgument) {
      refusing.insert(row.id.data1);
    } else {
      static_cast<CuxUnknown_i*>(out)->Release();
    }
  }
  using namespace ClassId;
  EXPECT_EQ(refusing, (std::set{XMPParser.data1, IPTCParser.data1, PSIRParser.data1,
                                MPEntryDataBlockParser.data1, BitmapHeaderParser.data1,
                                BitmapInfoOS2Parser.data1, BitmapInfoWindowsParser.data1}));
}

TEST(ClassTable, ParsersWithoutDataAnswerEveryRequest) {
  for (const Class& row : kPublicClasses) {
    Ref<CuxBaseBlockParse_i> parser;
    if (Failed(Create(row.id, parser))) continue;
    SCOPED_TRACE(testing::Message() << "class " << std::hex << row.id.data1);
    const Tree tree(parser);
    for (const char* path : {"/", "/ifd", "/{uint=1}[0]"}) {
      tree.Get(path);
      tree.Names(path);
      tree.Exists(path);
      tree.Flags();
      u64 size = 0;
      Ignore(parser->GetSize(&size));
      Ignore(parser->LoadAll());
      Ignore(parser->WriteTo(MemoryStream().Get()));
      Ignore(tree.Set(path, nullptr));
      Ignore(tree.Set(path, Bytes8("12345678")));
      Ignore(tree.Remove(path));
    }
    EXPECT_TRUE(Failed(parser->GetValue(u"/", nullptr)));
    EXPECT_TRUE(Failed(parser->GetValue(nullptr, EmptyValue().Get())));
    EXPECT_TRUE(Failed(parser->GetSize(nullptr)));
    EXPECT_TRUE(Failed(parser->WriteTo(nullptr)));
    // No class takes a null path list for its own path.
    const Value value = EmptyValue();
    bool exists = true;
    EXPECT_EQ(parser->GetValueAt(nullptr, value.Get()), ParseResultNullArgument);
    EXPECT_EQ(parser->SetValueAt(nullptr, Bytes8("x").Get()), ParseResultNullArgument);
    EXPECT_EQ(parser->RemoveAt(nullptr), ParseResultNullArgument);
    EXPECT_EQ(parser->GetChildNamesAt(nullptr, value.Get()), ParseResultNullArgument);
    EXPECT_EQ(parser->GetChildNamesExAt(nullptr, value.Get()), ParseResultNullArgument);
    EXPECT_EQ(parser->ExistsAt(nullptr, &exists), ParseResultNullArgument);
    EXPECT_FALSE(exists);
  }
}

}  // namespace
}  // namespace cux::test
