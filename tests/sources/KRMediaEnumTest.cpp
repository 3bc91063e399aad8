#include "common/Test.h"

#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "core/XMLSerializeContext.h"
#include "platform/MediaType.h"
#include "sources/FilterPins.h"
#include "sources/KRMediaEnum.h"

namespace {

// The "list" element of a new document, saving.
CXMLSerializeContext NewList()
{
    CXMLSerializeContext context(0, 0);
    EXPECT_EQ(context.NewDocument(), S_OK);
    return context.Child(L"list", CXMLSerializeContext::kElement, true);
}

CString SavedList(CKRMediaEnum& list)
{
    CXMLSerializeContext root = NewList();
    EXPECT_TRUE(list.Exchange(root));
    return root.GetXml();
}

std::vector<CString> Names(const CKRMediaEnum& list)
{
    std::vector<CString> names;
    for (const CKRMediaEnumDev& device : list.Devices()) names.push_back(device.m_name);
    return names;
}

class KRMediaEnumTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_system.Registration(), S_OK);
        m_baseline = FakeSystemDeviceEnum::LiveObjects();
    }
    // Everything the enumeration took from the fakes went back.
    void TearDown() override
    {
        EXPECT_EQ(FakeSystemDeviceEnum::LiveObjects(), m_baseline);
        if (auto registry = StandinRegistry()) registry->Reset();
    }

    FakeSystemDeviceEnum m_system;
    LONG m_baseline = 0;
};

TEST_F(KRMediaEnumTest, ListsSortedByUpperCasedNameAndLooksUpByExactName)
{
    std::vector<FakeDevice> devices = {FakeDevice::Named(L"b cam", L"@device:pnp:b"),
                                       FakeDevice::Named(L"A cam", L"@device:pnp:A1"),
                                       FakeDevice::Named(L"a cam", L"@device:pnp:a2"),
                                       FakeDevice::Named(L"Tab\tcam\n", L"@device:pnp:t")};
    devices[0].properties.emplace_back(L"WaveInId", Variant(int32_t(7)));
    m_system.SetDevices(kCategoryVideoInput, devices);
    {
        HRESULT result = E_FAIL;
        CKRMediaEnumVSrc list(&result);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(Names(list), (std::vector<CString>{L"A cam", L"a cam", L"b cam", L"Tab cam "}));
        EXPECT_EQ(list.GetAt(3).m_upperName, CString(L"TAB CAM "));

        EXPECT_EQ(list.FindByName(L"a cam", 0).m_displayName, CString(L"@device:pnp:a2"));
        EXPECT_EQ(list.FindByName(L"a cam", 1).m_moniker.Get(), nullptr);
        EXPECT_EQ(list.CountByName(L"A CAM"), 0);
        EXPECT_EQ(list.CountByName(L"A cam"), 1);
        EXPECT_EQ(list.CountByName(nullptr), 4);
        EXPECT_EQ(list.FindByMoniker(L"@DEVICE:PNP:B").m_name, CString(L"b cam"));
        EXPECT_EQ(list.FindByMoniker(nullptr).m_moniker.Get(), nullptr);
        EXPECT_EQ(list.FindByPropertyValue(L"WaveInId", 7).m_name, CString(L"b cam"));
        EXPECT_TRUE(list.FindByPropertyValue(L"WaveInId", 8).m_name.IsEmpty());
        EXPECT_TRUE(list.GetAt(4).m_displayName.IsEmpty());

        // A second fill changes nothing.
        CKRMediaEnum& base = list;
        EXPECT_EQ(base.EnumCategory(kCategoryVideoInput), E_UNEXPECTED);
        EXPECT_EQ(base.EnumMonikers(MakeFakeMonikers(devices)), E_UNEXPECTED);
        EXPECT_EQ(list.CountByName(nullptr), 4);

        // Devices added by name keep their text and go to the end until sorted.
        EXPECT_EQ(list.AddDevice(L"0\tfirst", L"clsid:{X}"), S_OK);
        EXPECT_EQ(list.GetAt(4).m_name, CString(L"0\tfirst"));
        EXPECT_EQ(list.SortByName(), S_OK);
        EXPECT_EQ(list.GetAt(0).m_displayName, CString(L"clsid:{X}"));

        const CString xml = SavedList(list);
        EXPECT_NE(xml.Find(L"<dev disp=\"@device:pnp:b\" name=\"b cam\" WaveInId=\"7\"/>"), -1) << xml;
        EXPECT_NE(xml.Find(L"<dev disp=\"@device:pnp:t\" name=\"Tab cam \"/>"), -1) << xml;
    }
}

TEST_F(KRMediaEnumTest, EmptyOrFailingCategoryLeavesTheDefaultDevice)
{
    HRESULT result = E_FAIL;
    CKRMediaEnumASrc empty(&result);
    EXPECT_EQ(result, S_FALSE);
    EXPECT_EQ(empty.CountByName(nullptr), 0);
    EXPECT_EQ(empty.GetAt(0).m_moniker.Get(), nullptr);
    EXPECT_TRUE(empty.GetAt(0).m_name.IsEmpty());
    EXPECT_EQ(SavedList(empty).Find(L"dev"), -1);

    m_system.FailCategory(kCategoryWdmCapture, E_ACCESSDENIED);
    m_system.SetDevices(kCategoryAudioCompressor, {FakeDevice::Named(L"Codec", L"@device:cm:x")});
    CKRMediaEnumWDMCap failing(&result);
    EXPECT_EQ(result, E_ACCESSDENIED);
    EXPECT_EQ(failing.EnumCategory(kCategoryAudioCompressor), E_UNEXPECTED);
    EXPECT_EQ(failing.CountByName(nullptr), 0);
}

TEST_F(KRMediaEnumTest, UnreadableDevicesAreListedWithEmptyTexts)
{
    FakeDevice noName = FakeDevice::Named(L"hidden", L"@device:pnp:n");
    noName.bindStorageResult = E_ACCESSDENIED;
    FakeDevice noDisplay = FakeDevice::Named(L"Cam", L"");
    noDisplay.displayNameResult = E_FAIL;
    CKRMediaEnum list;
    EXPECT_EQ(list.EnumMonikers(MakeFakeMonikers({noName, noDisplay})), S_OK);
    EXPECT_EQ(list.Category(), GUID_NULL);
    EXPECT_EQ(Names(list), (std::vector<CString>{L"", L"Cam"}));
    EXPECT_EQ(list.GetAt(0).m_displayName, CString(L"@device:pnp:n"));
    EXPECT_TRUE(list.GetAt(1).m_displayName.IsEmpty());
    EXPECT_EQ(list.FindByPropertyValue(L"WaveInId", 0).m_moniker.Get(), nullptr);
    CString info;
    EXPECT_EQ(list.GetAt(0).QueryDeviceInfo(info), E_FAIL);  // the component has no answer for it
}

TEST_F(KRMediaEnumTest, FormatsOfTheStreamConfigPin)
{
    FakeCapability vga;
    vga.subtype = kSubtypeYuy2;
    vga.width = 640;
    vga.height = -480;
    vga.frameTime = 333333;
    FakeCapability interlaced = vga;
    interlaced.formattype = kFormatVideoInfo2;
    interlaced.formatSize = kVideoInfo2Size;
    interlaced.interlaceFlags = 5;
    interlaced.height = 576;
    FakeCapability shortHeader = interlaced;
    shortHeader.formatSize = 111;
    FakeCapability mpeg2 = interlaced;
    mpeg2.formattype = kFormatMpeg2Video;
    FakeCapability audio = vga;
    audio.majortype = kMediaTypeAudio;
    FakeCapability failing = vga;
    failing.result = E_FAIL;

    FakeDevice camera = FakeDevice::Named(L"Cam", L"@device:pnp:cam");
    FakePin unreadable;
    unreadable.directionResult = E_UNEXPECTED;
    FakePin capture;
    capture.streamConfig = true;
    capture.caps = {vga, shortHeader, mpeg2, audio, failing, vga, interlaced};
    camera.pins = {unreadable, capture};
    FakeDevice unbound = FakeDevice::Named(L"Gone", L"@device:pnp:gone");
    unbound.bindObjectResult = E_ACCESSDENIED;
    FakeDevice plain = FakeDevice::Named(L"Plain", L"@device:pnp:plain");
    plain.pins = {FakePin{}};

    CKRMediaEnum list;
    ASSERT_EQ(list.EnumMonikers(MakeFakeMonikers({camera, unbound, plain})), S_OK);
    EXPECT_EQ(list.FindByName(L"Gone", 0).EnumFormats(), E_ACCESSDENIED);
    EXPECT_EQ(list.FindByName(L"Plain", 0).EnumFormats(), S_FALSE);
    EXPECT_EQ(list.EnumAllFormats(), S_OK);

    const CString vgaFormat = L"<format subtype=\"{32595559-0000-0010-8000-00AA00389B71}\" AvgTimePerFrame=\"333333\" "
                              L"InterlaceFlags=\"0\" Width=\"640\" Height=\"480\"/>";
    const CString xml = SavedList(list);
    EXPECT_NE(xml.Find(L"<dev disp=\"@device:pnp:cam\" name=\"Cam\">"), -1) << xml;
    const int first = xml.Find(vgaFormat);
    ASSERT_NE(first, -1) << xml;
    const int second = xml.Find(vgaFormat, first + 1);
    ASSERT_NE(second, -1) << xml;
    EXPECT_EQ(xml.Find(L"<format", first + 1), second) << "only the two equal formats come first";
    EXPECT_NE(xml.Find(L"InterlaceFlags=\"5\" Width=\"640\" Height=\"576\"/>", second), -1) << xml;
    EXPECT_EQ(list.FindByName(L"Cam", 0).m_formats.size(), 3u);

    // Reading back keeps names and formats; the device has no moniker then.
    CXMLSerializeContext document(1, 0);
    ASSERT_TRUE(document.Load(xml, false));
    CXMLSerializeContext root = document.Child(L"list");
    CKRMediaEnum loaded;
    EXPECT_TRUE(loaded.Exchange(root));
    EXPECT_EQ(Names(loaded), Names(list));
    EXPECT_EQ(loaded.GetAt(0).m_moniker.Get(), nullptr);
    EXPECT_EQ(loaded.GetAt(0).m_formats.size(), 3u);
}

TEST_F(KRMediaEnumTest, LoadingADeviceWithoutDisplayName)
{
    CXMLSerializeContext document(1, 0);
    ASSERT_TRUE(document.Load(L"<list><dev name='Cam' WaveInId='3'/><dev disp='x'/></list>", false));
    CXMLSerializeContext root = document.Child(L"list");
    CKRMediaEnum loaded;
    loaded.AddDevice(L"replaced", L"gone");
    EXPECT_TRUE(loaded.Exchange(root));
    EXPECT_EQ(Names(loaded), (std::vector<CString>{L"Cam", L""}));
    EXPECT_TRUE(loaded.GetAt(0).m_displayName.IsEmpty());
    EXPECT_EQ(SavedList(loaded).Find(L"WaveInId"), -1);
}

TEST_F(KRMediaEnumTest, PinsByDirection)
{
    FakeDevice device = FakeDevice::Named(L"Card", L"@device:pnp:card");
    FakePin in;
    in.direction = PINDIR_INPUT;
    FakePin out;
    FakePin broken;
    broken.directionResult = E_UNEXPECTED;
    device.pins = {out, in, broken, out, in};
    ComPtr<IEnumMoniker> monikers = MakeFakeMonikers({device});
    ComPtr<IMoniker> moniker;
    ASSERT_EQ(monikers->Next(1, moniker.Put(), nullptr), S_OK);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, __uuidof(IBaseFilter), filter.PutVoid()), S_OK);

    int inputs = -1;
    int outputs = -1;
    EXPECT_EQ(CountFilterPins(filter, &inputs, &outputs), S_OK);  // the last pin's answer
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 3);  // the unreadable pin counts as an output
    EXPECT_EQ(CountFilterPins(filter, nullptr, &outputs), E_POINTER);

    IPin* pin = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(FindFilterPin(filter, PINDIR_OUTPUT, 1, &pin), S_OK);
    ASSERT_NE(pin, nullptr);
    ComPtr<IPin> held;
    held.Attach(pin);
    EXPECT_EQ(GetOutputPin(filter, 1), held);  // the filter hands out the same pin objects
    EXPECT_EQ(FindFilterPin(filter, PINDIR_OUTPUT, 2, &pin), E_FAIL);
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(FindFilterPin(nullptr, PINDIR_INPUT, 0, &pin), E_POINTER);
    EXPECT_TRUE(GetInputPin(filter, 1));
    EXPECT_FALSE(GetInputPin(filter, 2));

    broken.direction = PINDIR_INPUT;
    device.pins = {in, broken};
    monikers = MakeFakeMonikers({device});
    ASSERT_EQ(monikers->Next(1, moniker.Put(), nullptr), S_OK);
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, __uuidof(IBaseFilter), filter.PutVoid()), S_OK);
    EXPECT_EQ(CountFilterPins(filter, &inputs, &outputs), E_UNEXPECTED);
}

TEST_F(KRMediaEnumTest, DeckLinkComponentNamesCardsAndListsPlayoutDevices)
{
    auto scriptNext = [](const wchar_t* key, const wchar_t* value) {
        StandinRegistry()->ScriptNext(BStr(L"decklink"), BStr(key), BStr(value));
    };
    scriptNext(L"info:@device:pnp:dl", L"DeckLink Mini Recorder");
    scriptNext(L"playout", L"Out 2|@device:pnp:out2;Out 1|@device:pnp:out1");
    m_system.SetDevices(kCategoryVideoInput,
                        {FakeDevice::Named(L"DeckLink", L"@device:pnp:dl"), FakeDevice::Named(L"Cam", L"@device:pnp:cam")});
    {
        CKRMediaEnumVSrc list;
        const CString xml = SavedList(list);
        EXPECT_NE(xml.Find(L"<dev disp=\"@device:pnp:dl\" name=\"DeckLink\" DecklinkDev=\"DeckLink Mini Recorder\"/>"), -1)
            << xml;
        EXPECT_NE(xml.Find(L"<dev disp=\"@device:pnp:cam\" name=\"Cam\"/>"), -1) << xml;
        EXPECT_EQ(JournalOf(FindStandin(L"decklink")),
                  (std::vector<CString>{L"GetDeviceInfo(@device:pnp:cam)", L"GetDeviceInfo(@device:pnp:dl)"}));

        // The playout devices, as the device-list property fills a list from them.
        ComPtr<IDeckLinkDeviceInfo> component;
        ASSERT_EQ(component.CreateInstance(CLSID_DeckLinkDeviceInfo), S_OK);
        ComPtr<IUnknown> object;
        ASSERT_EQ(component->GetPlayoutDevices(object.Put()), S_OK);
        ComPtr<IEnumMoniker> monikers;
        ASSERT_EQ(object.As(monikers), S_OK);
        CKRMediaEnum playout;
        EXPECT_EQ(playout.EnumMonikers(monikers), S_OK);
        EXPECT_EQ(Names(playout), (std::vector<CString>{L"Out 1", L"Out 2"}));
    }
    scriptNext(L"uncreatable", L"1");
    CKRMediaEnumVSrc withoutComponent;
    EXPECT_EQ(SavedList(withoutComponent).Find(L"DecklinkDev"), -1);
    CString info;
    EXPECT_EQ(withoutComponent.GetAt(0).QueryDeviceInfo(info), E_FAIL);
}

} // namespace
