#include <string>

#include "common/SceneChangeCounter.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "platform/BStr.h"
#include "platform/Unknown.h"
#include "scenes/OwnedItem.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

CString ReadFixture(const wchar_t* name)
{
    const std::string bytes = ReadFileBytes(CString(L"data\\") + name);
    return CString(std::wstring(bytes.begin(), bytes.end()));
}

// A 16:9 output with the engine stand-in, and an item in a scene it owns showing
// a connected 1920 x 1080 source with fixed object ids.
class RenderedItem : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        item->m_objectId = L"obj-item-1";
        item->m_holdsSourceUse = 1;
        CVideoSource& source = *item->m_source;
        source.m_type = kSourceMediaFile;
        source.m_objectId = L"obj-video-7";
        ASSERT_EQ(dlg.m_renderEngine->CreateObject(BStr(L"<object id=\"obj-video-7\" type=\"video\">"
                                                        L"<bitmapinfoheader biWidth=\"1920\" biHeight=\"1080\" /></object>"),
                                                   nullptr, source.m_engineObject.Put()),
                  S_OK);
    }
    void AddEffect(const wchar_t* id, const wchar_t* cfg)
    {
        CVideoItemEffectPlace effect;
        effect.m_id = id;
        effect.m_cfg = cfg;
        item->m_effects.m_effects.push_back(effect);
    }
    CVideoItemEffectPlace& Effect(size_t index) { return *std::next(item->m_effects.m_effects.begin(), long(index)); }
    std::vector<CString> Shaders() const
    {
        std::vector<CString> shaders;
        for (const ShaderEntry& pass : item->m_shaderPasses) shaders.push_back(pass.shader);
        return shaders;
    }
    // The engine's record of the item's scene object; null when it has none.
    ComPtr<IStandinControl> SceneObjectRecord() const { return ControlOf(item->m_sceneObject.Get()); }

    OwnedItem owned;
    CCorvixMavrenDlg& dlg = owned.dlg;
    ComPtr<CVideoItem>& item = owned.item;
};

using VideoItemRenderXml = RenderedItem;

TEST_F(VideoItemRenderXml, PlainItemDrawsItsSourceInOnePassWithBarsAndOutline)
{
    owned.SetPosition({0.125f, 0, 0.875f, 1});  // 4:3 on the output
    item->m_border = static_cast<int32_t>(0x80102030u);
    item->m_alpha = 200;
    item->m_pixAlign = 1;
    item->m_selectedOutline = 1;
    ASSERT_EQ(item->UpdateTransform(), S_OK);

    EXPECT_EQ(item->m_objectXml, ReadFixture(L"item-plain.xml"));
    CString unaligned = item->m_objectXml;
    unaligned.Replace(L"sizealign=\"1\"", L"sizealign=\"0\"");
    EXPECT_EQ(item->m_objectXmlUnaligned, unaligned);
    EXPECT_EQ(item->m_outlineXml, ReadFixture(L"item-outline.xml"));
    EXPECT_EQ(Shaders(), std::vector<CString>{L"{ccshader_nokeycc}"});
    EXPECT_FALSE(item->m_sceneObject);
}

TEST_F(VideoItemRenderXml, SeveralPassesRunInTheItemsSceneObject)
{
    item->m_keyChromaKey = 1;  // hue key, smoothed
    AddEffect(L"blur", L"0,1,2,3,4");
    Effect(0).m_resources.push_back({});
    Effect(0).m_resources.back().m_file = L"data\\noise.png";
    item->m_edgeEffectId = L"soft";
    item->m_edgeEffectCfg = L"0,5,0,0,0";
    ASSERT_EQ(item->UpdateTransform(), S_OK);

    EXPECT_EQ(Shaders(), (std::vector<CString>{L"{ccshader_chromakeynocc}", L"internal:alphasmoothing5",
                                               L"{pixshader-effect-blur}", L"{pixshader-edgeeffect-soft}"}));
    const ComPtr<IStandinControl> record = SceneObjectRecord();
    ASSERT_TRUE(record);
    // The auxiliary item that shows the effect's picture is connected, and kept for the next build.
    ASSERT_EQ(item->m_effectAuxItems.size(), 1u);
    const ComPtr<CVideoItem> aux = item->m_effectAuxItems.begin()->second;
    EXPECT_EQ(aux->m_source->m_item, CString(L"data\\noise.png"));
    EXPECT_EQ(aux->m_source->m_type, uint32_t(kSourcePicture));
    ASSERT_TRUE(aux->m_source->m_engineObject);

    BStr created;
    ASSERT_EQ(record->GetDocument(0, created.Put()), S_OK);
    CString document = created.ToString();
    document.Replace(aux->m_source->GetShownObjectId(), L"AUX");  // a fresh id each run
    EXPECT_EQ(document, ReadFixture(L"item-scene-object.xml"));
    EXPECT_EQ(item->m_objectXml, ReadFixture(L"item-through-scene-object.xml"));

    ASSERT_EQ(record->ClearJournal(), S_OK);
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(item->m_effectAuxItems.begin()->second, aux);
    EXPECT_EQ(JournalOf(record.Get()), (std::vector<CString>{L"GetParameter(fu)", L"GetParameter(fv)"}))
        << "an unchanged text is not sent again";

    // Back to one pass: the scene object goes.
    item->m_keyChromaKey = 0;
    item->m_effects.m_effects.clear();
    item->m_edgeEffectId.Empty();
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_FALSE(item->m_sceneObject);
    EXPECT_EQ(record->IsAlive(), S_FALSE);
    EXPECT_TRUE(item->m_effectAuxItems.empty());
    EXPECT_NE(item->m_objectXml.Find(L"id=\"obj-video-7\""), -1);
}

TEST_F(VideoItemRenderXml, FailingSceneObjectFallsBackToTheColourPassOnTheSource)
{
    ASSERT_EQ(ScriptStandin(ControlOf(dlg.m_renderEngine.Get()).Get(), L"hr:CreateObject", L"0x80004005"), S_OK);
    AddEffect(L"a", L"");
    AddEffect(L"b", L"");
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_FALSE(item->m_sceneObject);
    EXPECT_NE(item->m_objectXml.Find(L"id=\"obj-video-7\""), -1);
    EXPECT_NE(item->m_objectXml.Find(L"<pixshader text=\"{ccshader_nokeynocc}\""), -1);
}

TEST_F(VideoItemRenderXml, ColourAndKeyRegisters)
{
    struct Case {
        const char* name;
        void (*set)(CVideoItem&, CCorvixMavrenDlg&);
        std::vector<CString> shaders;
        const wchar_t* registers;  // the colour/key pass's registers, or null to skip
    } cases[] = {
        {"neutral", [](CVideoItem&, CCorvixMavrenDlg&) {}, {L"{ccshader_nokeynocc}"},
         L"0,1.000000000e+00,0.000000000e+00,0.000000000e+00,0.000000000e+00|"
         L"1,0.000000000e+00,1.000000000e+00,0.000000000e+00,0.000000000e+00|"
         L"2,0.000000000e+00,0.000000000e+00,1.000000000e+00,0.000000000e+00|"
         L"3,0.000000000e+00,0.000000000e+00,0.000000000e+00,1.000000000e+00|"
         L"4,0.000000000e+00,0.000000000e+00,0.000000000e+00,0.000000000e+00|"
         L"5,0.000000000e+00,0.000000000e+00,0.000000000e+00,0.000000000e+00"},
        {"alpha 254", [](CVideoItem& i, CCorvixMavrenDlg&) { i.m_alpha = 254; }, {L"{ccshader_nokeycc}"}, nullptr},
        // h = 10/360, r = 0.1: x wraps to h - r + 1, y = h + r + 1.
        {"hue key", [](CVideoItem& i, CCorvixMavrenDlg&) { i.m_keyChromaKey = 1, i.m_keyChromaHue = 10, i.m_keyChromaRang = 51, i.m_keyAntialiasing = 0; },
         {L"{ccshader_chromakeynocc}"},
         L"0,1.000000000e+00,0.000000000e+00,0.000000000e+00,0.000000000e+00|"
         L"1,0.000000000e+00,1.000000000e+00,0.000000000e+00,0.000000000e+00|"
         L"2,0.000000000e+00,0.000000000e+00,1.000000000e+00,0.000000000e+00|"
         L"3,0.000000000e+00,0.000000000e+00,0.000000000e+00,1.000000000e+00|"
         L"4,9.277777672e-01,1.127777815e+00,9.803921729e-02,1.000000000e+00|"
         L"5,9.803921729e-02,0.000000000e+00,0.000000000e+00,0.000000000e+00"},
        {"colour key, strong smoothing",
         [](CVideoItem& i, CCorvixMavrenDlg&) { i.m_keyChromaKey = 1, i.m_keyChromaKeyType = 1, i.m_keyColorRgb = 0x0000FF00, i.m_keyColorRangA = 51; },
         {L"{ccshader_colorkeynocc}", L"internal:alphasmoothing5"}, nullptr},
        {"primary-colour key, light smoothing",
         [](CVideoItem& i, CCorvixMavrenDlg&) { i.m_keyChromaKey = 1, i.m_keyChromaKeyType = 2, i.m_keyChromaRgbPrimary = 2, i.m_keyAntialiasing = 1; },
         {L"{ccshader_chromargbkeynocc}", L"internal:alphasmoothing3"}, nullptr},
        {"dynamic range", [](CVideoItem& i, CCorvixMavrenDlg&) { i.m_ccDynamicRange = 1; }, {L"{ccshader_nokeycc}"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoItemPlace defaults;
        static_cast<CVideoItemPlace&>(*item) = defaults;
        c.set(*item, dlg);
        item->RefreshLook();
        EXPECT_EQ(Shaders(), c.shaders);
        if (c.registers) {
            EXPECT_EQ(item->m_shaderPasses.front().registers, CString(c.registers));
        }
    }
}

TEST_F(VideoItemRenderXml, VideoLevelsAreExpandedOncePerReason)
{
    const float gain = 1.0159363f * 1.1461188f;
    const auto expand = [](float x) { return (x * 1.0159363f - 0.5f) * 1.1461188f + 0.5f; };
    item->m_source->m_limitedRangeVideo = true;
    item->RefreshLook();
    EXPECT_NEAR(item->m_colorMatrix.At(0, 0), gain, 1e-5f);
    EXPECT_NEAR(item->m_colorMatrix.At(3, 0), expand(0), 1e-5f);
    EXPECT_EQ(Shaders(), std::vector<CString>{L"{ccshader_nokeycc}"});

    item->m_ccDynamicRange = 1;
    item->RefreshLook();
    EXPECT_NEAR(item->m_colorMatrix.At(0, 0), gain * gain, 1e-5f);
    EXPECT_NEAR(item->m_colorMatrix.At(3, 0), expand(expand(0)), 1e-5f);
}

TEST_F(VideoItemRenderXml, CameraThatKeysItselfTurnsTheItemsKeyOff)
{
    CVideoSource& source = *item->m_source;
    ASSERT_EQ(source.m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    item->m_keyChromaKey = 1;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(Shaders(), (std::vector<CString>{L"{ccshader_chromakeynocc}", L"internal:alphasmoothing5"}));

    ASSERT_EQ(ScriptStandin(ControlOf(source.m_sourceGraph.Get()).Get(), L"node:Effect:TriDefSmartCam",
                            L"IGraphNodeParameters"),
              S_OK);
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(Shaders(), std::vector<CString>{L"{ccshader_nokeynocc}"});
}

TEST_F(VideoItemRenderXml, PanoramaTransitionAndMaskPasses)
{
    item->m_pan = 1;
    item->m_panConfig[1] = 0.5f;
    item->m_panConfig[2] = 0.25f;
    item->m_itemTransitionRunning = 1;
    item->m_transitionId = L"wipe";
    item->m_edgeEffectMaskMode = 3;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item->m_maskItem));
    CVideoSource& mask = *item->m_maskItem->m_source;
    mask.m_objectId = L"obj-mask-3";
    ASSERT_EQ(dlg.m_renderEngine->CreateObject(BStr(L"<object id=\"obj-mask-3\" type=\"bitmap\" />"), nullptr,
                                               mask.m_engineObject.Put()),
              S_OK);
    ASSERT_EQ(ScriptStandin(ControlOf(mask.m_engineObject.Get()).Get(), L"answer:fu", L"0.5"), S_OK);
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(Shaders(), (std::vector<CString>{L"{shader_panorama}", L"{pixshader-transition-wipe}",
                                               L"{shader_maskedgebitmap_showmask}"}));
    EXPECT_EQ(item->m_shaderPasses[0].registers, CString(L"0,1.0000000000,0.5000000000,0.2500000000,0"));
    EXPECT_EQ(item->m_shaderPasses[2].registers,
              CString(L"0,0.0000000000,0.0000000000,0.5000000000,1.0000000000|1,1920,1080,0,0"));
    EXPECT_EQ(item->m_shaderPasses[2].resources, CString(L"obj-mask-3"));

    // Hidden content (drawn with alpha 0) with its transition over: the mask is no
    // longer shown.
    item->m_itemTransitionRunning = 0;
    item->m_visible = 0;
    item->m_source->m_type = kSourceWebPage;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(Shaders(),
              (std::vector<CString>{L"{ccshader_nokeycc}", L"{shader_panorama}", L"{shader_maskedgebitmap}"}));
}

TEST_F(VideoItemRenderXml, HiddenItemsDrawNothingExceptContentThatMustKeepRendering)
{
    item->m_visible = 0;
    item->m_source->m_type = kSourcePicture;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_TRUE(item->m_objectXml.IsEmpty());
    EXPECT_TRUE(item->m_objectXmlUnaligned.IsEmpty());

    item->m_source->m_type = kSourceWebPage;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_NE(item->m_objectXml.Find(L"regs2=\"0,1.000000000e+00"), -1);
    EXPECT_NE(item->m_objectXml.Find(L"|3,0.000000000e+00,0.000000000e+00,0.000000000e+00,0.000000000e+00|"), -1)
        << "alpha 0";

    // A source whose objects are not ready gives no main object.
    item->m_visible = 1;
    item->m_source->m_displayFlags[1] = 0;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_TRUE(item->m_objectXml.IsEmpty());
}

// Takes the item's text after each rebuild; answers what the test says.
class CRecordingListener : public CUnknown, public IVideoItemDuplicationCB {
public:
    CRecordingListener() : CUnknown(L"listener", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IVideoItemDuplicationCB))
            return GetInterface(static_cast<IVideoItemDuplicationCB*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP OnItemDuplicated(BSTR objectXml, IUnknown*) override
    {
        texts.emplace_back(objectXml);
        return answer;
    }
    std::vector<CString> texts;
    HRESULT answer = S_OK;
};

TEST_F(VideoItemRenderXml, PerFrameUpdateSendsRegistersAndRebuildsOnlyForBakedOnes)
{
    AddEffect(L"wave", L"0,1,0,0,0");
    AddEffect(L"tint", L"0,0,0,0,1");
    ComPtr<CRecordingListener> listener(new CRecordingListener);
    ASSERT_EQ(item->AddRenderListener(listener.Get()), S_OK);
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    ASSERT_EQ(listener->texts.size(), 1u);
    SceneChangeCounter changes;
    ASSERT_EQ(owned.scene->AddListener(&changes), S_OK);
    EXPECT_EQ(listener->texts[0], item->m_objectXml);
    const ComPtr<IStandinControl> record = SceneObjectRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->ClearJournal(), S_OK);

    // The first pass runs inside the scene object: its registers are pushed.
    Effect(0).m_cfg = L"0,2,0,0,0";
    const CString xml = item->m_objectXml;
    EXPECT_EQ(item->UpdatePostProcessRegisters(), S_OK);
    const CString own = item->m_ownRegisters;
    EXPECT_EQ(JournalOf(record.Get()),
              (std::vector<CString>{L"SetParameter(params\\postprocregs, " + own + L";)",
                                    L"SetParameter(objectpsregs:firstpass, " + own + L";0,2,0,0,0)"}));
    EXPECT_EQ(item->m_objectXml, xml);
    EXPECT_EQ(listener->texts.size(), 1u);
    EXPECT_EQ(changes.calls, 0);

    // The last pass's registers live in the main object: a rebuild, reported as 1.
    ASSERT_EQ(record->ClearJournal(), S_OK);
    Effect(1).m_cfg = L"0,0,0,0,2";
    listener->answer = RPC_E_DISCONNECTED;
    EXPECT_EQ(item->UpdatePostProcessRegisters(), 1);
    EXPECT_NE(item->m_objectXml.Find(L"regs2=\"0,0,0,0,2\""), -1);
    ASSERT_EQ(listener->texts.size(), 2u);
    EXPECT_EQ(JournalOf(record.Get()).size(), 3u) << "new registers reconfigure the scene object";
    EXPECT_EQ(changes.calls, 1) << "the scene takes the rebuilt text to the engine";
    owned.scene->RemoveListener(&changes);

    // A listener that has gone away is dropped.
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_EQ(listener->texts.size(), 2u);

    // Without a use of its source the item draws nothing.
    item->m_holdsSourceUse = 0;
    ASSERT_EQ(item->UpdateRenderObject(), S_OK);
    EXPECT_TRUE(item->m_objectXml.IsEmpty());
    EXPECT_FALSE(item->m_sceneObject);
}

TEST_F(VideoItemRenderXml, TextsFromSettingsAreEscapedInTheObject)
{
    AddEffect(L"quote", L"a=\"1\" & b<2>");
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    EXPECT_NE(item->m_objectXml.Find(L" regs2=\"a=&quot;1&quot; &amp; b&lt;2&gt;\" />\r\n</object>\r\n"), -1)
        << item->m_objectXml;
}

} // namespace
