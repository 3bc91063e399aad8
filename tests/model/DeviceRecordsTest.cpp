#include "common/Test.h"

#include "ModelTestXml.h"
#include "common/FakeDeviceEnum.h"
#include "core/StringHelpers.h"
#include "model/EnumWASAPI.h"
#include "model/KRAudioInputMixDevices.h"
#include "model/KRMediaEnumDev.h"

// Saving blanks control characters in the names and the id (an attribute
// cannot hold them), and writes every attribute, the default flags and the
// instance id included.
TEST(EnumWASAPI, SavingBlanksControlCharactersAndWritesEveryAttribute)
{
    CEnumWASAPI list;
    list.m_devices.resize(2);
    CEnumWASAPI_dev& dev = list.m_devices[0];
    dev.m_name = L"Mic\tArray\n";
    dev.m_adapter = L"A\x1f";
    dev.m_id = L"{0.0.1}\x01x";
    dev.m_defaultCommunication = 1;
    list.m_devices[1].m_instanceId = L"USB\\1";
    CXMLSerializeContext root = NewElement(0, L"list");
    EXPECT_TRUE(root.ExchangeObject(list));
    EXPECT_EQ(dev.m_name, CString(L"Mic Array "));
    EXPECT_EQ(dev.m_adapter, CString(L"A "));
    EXPECT_EQ(dev.m_id, CString(L"{0.0.1} x"));
    EXPECT_EQ(WithoutLayout(root.GetXml()),
              CString(L"<list><dev name=\"Mic Array \" adapter=\"A \" adapterdev=\"\" id=\"{0.0.1} x\" DataFlow=\"\" "
                      L"State=\"\" DSoundGuid=\"\" WaveId=\"\" DefaultConsole=\"0\" DefaultMultimedia=\"0\" "
                      L"DefaultCommunication=\"1\" InstanceId=\"\"/>"
                      L"<dev name=\"\" adapter=\"\" adapterdev=\"\" id=\"\" DataFlow=\"\" State=\"\" DSoundGuid=\"\" "
                      L"WaveId=\"\" DefaultConsole=\"0\" DefaultMultimedia=\"0\" DefaultCommunication=\"0\" "
                      L"InstanceId=\"USB\\1\"/></list>"));
}

TEST(EnumWASAPI, LoadDefaultsAndEmptyList)
{
    CEnumWASAPI list;
    EXPECT_TRUE(LoadElement(L"<list><dev id='' DefaultMultimedia='' DefaultCommunication='1' State='Active'/></list>", L"list")
                    .ExchangeObject(list));
    ASSERT_EQ(list.m_devices.size(), 1u);
    const CEnumWASAPI_dev& dev = list.m_devices[0];
    EXPECT_EQ(dev.m_id, CString());
    EXPECT_EQ(dev.m_defaultConsole, 0);
    EXPECT_EQ(dev.m_defaultMultimedia, 0);
    EXPECT_EQ(dev.m_defaultCommunication, 1);
    EXPECT_EQ(dev.m_state, CString(L"Active"));
    EXPECT_EQ(dev.m_formFactor, 10);

    CEnumWASAPI empty;
    CXMLSerializeContext root = NewElement(0, L"list");
    EXPECT_TRUE(root.ExchangeObject(empty));
    EXPECT_EQ(WithoutLayout(root.GetXml()), CString(L"<list/>"));
}

TEST(KRMediaEnumDev, FormatsRoundTripAndPropertyValuesAreWrittenOnlyFromTheDevice)
{
    CKRMediaEnumDev dev;
    const wchar_t* xml =
        L"<dev disp='@device:pnp:x' name='Cam' AcmId='3' WaveInId='1'>"
        L"<format subtype='{32595559-0000-0010-8000-00AA00389B71}' AvgTimePerFrame='333333' InterlaceFlags='-1' Width='1280' Height='720'/>"
        L"<format subtype='32595559-0000-0010-8000-00AA00389B71' Width='640'/></dev>";
    EXPECT_TRUE(LoadElement(xml, L"dev").ExchangeObject(dev));
    EXPECT_EQ(dev.m_displayName, CString(L"@device:pnp:x"));
    ASSERT_EQ(dev.m_formats.size(), 2u);
    const CKRMediaEnumFormat& first = dev.m_formats.front();
    EXPECT_EQ(first.m_subtype.Data1, 0x32595559u);
    EXPECT_EQ(first.m_avgTimePerFrame, 333333);
    EXPECT_EQ(first.m_interlaceFlags, 4294967295u);
    EXPECT_EQ(first.m_height, 720);
    const CKRMediaEnumFormat& second = dev.m_formats.back();
    EXPECT_EQ(second.m_subtype, GUID{});  // no braces: not a GUID
    EXPECT_EQ(second.m_width, 640);
    EXPECT_EQ(second.m_avgTimePerFrame, 0);

    // Without a moniker there is no property bag: nothing beyond the names and formats.
    CXMLSerializeContext out = NewElement(0, L"dev");
    EXPECT_TRUE(out.ExchangeObject(dev));
    const CString saved = out.GetXml();
    for (const wchar_t* absent : {L"AcmId", L"WaveInId", L"WaveOutId", L"EndpointGuid", L"DSGuid", L"DecklinkDev"})
        EXPECT_EQ(saved.Find(absent), -1) << ToUtf8(absent);
    EXPECT_NE(saved.Find(L"<format subtype=\"{32595559-0000-0010-8000-00AA00389B71}\" AvgTimePerFrame=\"333333\" "
                         L"InterlaceFlags=\"4294967295\" Width=\"1280\" Height=\"720\"/>"),
              -1)
        << ToUtf8(saved);
}

TEST(KRAudioInputMixDevices, LoadDefaultsDifferFromANewEntry)
{
    CKRAudioInputMixDevices devices;
    EXPECT_TRUE(LoadElement(L"<devices><dev/><dev id='custom' hwenable='1' level='0.5'/><dev hwenable='256'/></devices>",
                            L"devices")
                    .ExchangeObject(devices));
    ASSERT_EQ(devices.m_devices.size(), 3u);
    const CKRAudioInputMixDev& bare = devices.m_devices[0];
    EXPECT_EQ(bare.m_id, CString(L"default"));
    EXPECT_EQ(bare.m_level, 1.0);
    EXPECT_EQ(bare.m_enable, 1);
    EXPECT_EQ(bare.m_hwLevel, -1.0f);
    EXPECT_EQ(bare.m_hwEnable, 255);
    EXPECT_EQ(bare.m_delay, 0);
    EXPECT_EQ(bare.m_mix, 0);
    EXPECT_EQ(devices.m_devices[1].m_hwEnable, 1);
    EXPECT_EQ(devices.m_devices[1].m_level, 0.5);
    EXPECT_EQ(devices.m_devices[2].m_hwEnable, 0);

    CKRAudioInputMixDevices fresh;
    fresh.m_devices.resize(2);
    fresh.m_devices[1].m_level = 0.75;
    CXMLSerializeContext out = NewElement(0, L"devices");
    EXPECT_TRUE(out.ExchangeObject(fresh));
    EXPECT_EQ(WithoutLayout(out.GetXml()),
              CString(L"<devices><dev id=\"default\" level=\"0.000000000e+00\" enable=\"0\" hwlevel=\"-1.000000000e+00\" "
                      L"hwenable=\"255\" delay=\"0\" mix=\"0\"/><dev id=\"default\" level=\"7.500000000e-01\" enable=\"0\" "
                      L"hwlevel=\"-1.000000000e+00\" hwenable=\"255\" delay=\"0\" mix=\"0\"/></devices>"));
}

TEST(KRMediaEnumDev, SavingWritesOnlyThePropertyValuesTheBagHas)
{
    FakeDevice device;
    device.properties = {{L"WaveInId", Variant(int32_t(7))}, {L"DSGuid", Variant(L"{AB}")}};
    CKRMediaEnumDev dev;
    ASSERT_EQ(MakeFakeMonikers({device})->Next(1, dev.m_moniker.Put(), nullptr), S_OK);
    dev.m_name = L"Line In";
    CXMLSerializeContext out = NewElement(0, L"dev");
    EXPECT_TRUE(out.ExchangeObject(dev));
    EXPECT_EQ(WithoutLayout(out.GetXml()), CString(L"<dev disp=\"\" name=\"Line In\" WaveInId=\"7\" DSGuid=\"{AB}\"/>"));

    uint32_t value = 99;
    EXPECT_TRUE(FAILED(dev.GetPropertyUInt(L"AcmId", value)));
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(dev.GetPropertyUInt(nullptr, value), E_POINTER);
    CKRMediaEnumDev detached;
    EXPECT_EQ(detached.GetPropertyUInt(L"WaveInId", value), E_UNEXPECTED);
}
