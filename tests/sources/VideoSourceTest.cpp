#include "app/CorvixScriptDllCtx.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/Base64Codec.h"
#include "interfaces/RenderEngine.h"
#include "sources/VideoSource.h"

#include <string>

TEST(DetectSourceType, PathsToTypes)
{
    struct Case {
        const wchar_t* path;
        uint32_t type;
        bool animated;
    } cases[] = {
        {L"data\\picture.png", kSourcePicture, false},
        {L"data\\picture.png*extra", kSourcePicture, false},
        {L"data\\animated.gif", kSourceMediaFile, true},
        {L"data\\text.gif", kSourceMediaFile, false},   // a name alone does not make it animated
        {L"data\\text.png", kSourceMediaFile, false},
        {L"<html><body>inline</body></html>", kSourceWebPage, false},
        {L"C:\\pages\\page.html?q=1", kSourceWebPage, false},
        {L"C:\\pages\\page.htm", kSourceWebPage, false},
        {L"C:\\pages\\archive.mht", kSourceWebPage, false},
        {L"C:\\pages\\SHOW.HTML", kSourceWebPage, false},  // file names have no letter case
        {L"C:\\pages\\Show.Htm", kSourceWebPage, false},
        {L"C:\\movies\\INTRO.SWF", kSourceFlash, false},
        {L"data\\ANIMATED.GIF", kSourceMediaFile, true},
        {L"https://example.invalid/a.mp4", kSourceWebPage, false},
        {L"chrome://gpu", kSourceWebPage, false},
        {L"htmlurl:overlay", kSourceWebPage, false},
        {L"C:\\movies\\x.swf*cfg", kSourceFlash, false},
        {L"C:\\models\\ship.3ds", kSourceModel3d, false},
        {L"C:\\talks\\deck.pptx", kSourcePowerPoint, false},
        {L"C:\\talks\\old.ppt", kSourcePowerPoint, false},
        {L"C:\\video\\clip.mp4", kSourceMediaFile, false},
        {L"mmapfile:CorvixNoSuchMapping", kSourceMediaFile, false},
    };
    for (const Case& c : cases) {
        uint32_t type = 0;
        bool animated = true;
        DetectSourceType(c.path, type, animated);
        EXPECT_EQ(c.type, type) << testing::PrintToString(CString(c.path));
        EXPECT_EQ(c.animated, animated) << testing::PrintToString(CString(c.path));
    }
}

TEST(VideoSourceObjectId, DevicesShareOneIdWhateverTheCase)
{
    ComPtr<CVideoSource> first, second;
    ASSERT_EQ(S_OK, CreateVideoSource(first));
    ASSERT_EQ(S_OK, CreateVideoSource(second));
    first->m_type = second->m_type = kSourceDevice;
    first->m_item = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#Cam";
    second->m_item = L"@DEVICE:PNP:\\\\?\\USB#VID_046D&PID_0825#CAM";
    CString a, b;
    first->MakeObjectId(a);
    second->MakeObjectId(b);
    EXPECT_EQ(CString(L"obj-moniker-@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam"), a);
    EXPECT_EQ(a, b);
}

TEST(VideoSourceObjectId, StableAndUniqueForms)
{
    CString id;
    MakeSourceObjectId(id, L"moniker", L"@device:pnp:\\\\?\\DeckLink#AVStream#1{ABC}\\{DEF}");
    EXPECT_EQ(CString(L"obj-moniker-@device:pnp:\\\\?\\decklink#avstream#1"), id);
    MakeSourceObjectId(id, L"extsrc", L"C:\\Scenes\\Studio.CMX");
    EXPECT_EQ(CString(L"obj-extsrc-c:\\scenes\\studio.cmx"), id);

    // Other sources get a fresh id each time, never the shared form.
    CString one, two;
    ASSERT_EQ(S_OK, MakeUniqueObjectId(one));
    ASSERT_EQ(S_OK, MakeUniqueObjectId(two));
    EXPECT_NE(one, two);
    EXPECT_TRUE(one.Left(5) == L"obj-{" && one.Mid(41, 2) == L"}-") << testing::PrintToString(one);
}

TEST(VideoSource, RotationAndMipmaps)
{
    ComPtr<CVideoSource> source;
    ASSERT_EQ(S_OK, CreateVideoSource(source));
    struct Case {
        int enable, mode, angle;
        bool quarter;
    } cases[] = {
        {1, 1, 0, true}, {0, 1, 0, false}, {0, 2, 90, true}, {0, 2, 450, true},
        {0, 2, -90, true}, {0, 2, 180, false}, {1, 0, 90, false},
    };
    for (const Case& c : cases) {
        source->m_orEnable = c.enable;
        source->m_orMode = c.mode;
        source->m_orAngle = c.angle;
        EXPECT_EQ(c.quarter, source->IsRotatedQuarter()) << c.enable << " " << c.mode << " " << c.angle;
    }
    EXPECT_FALSE(source->WantsMipmaps());
    source->m_type = kSourceNestedScene;
    EXPECT_TRUE(source->WantsMipmaps());
}

TEST(NestedScene, SizeFromItemExtents)
{
    const SIZE mixer{1920, 1080};
    // Shown at half the mixer width with all its content in the left half: a quarter of the width.
    const float item[4] = {0, 0, 0.5f, 0.5f};
    const float leftHalf[4] = {0, 0, 0.5f, 1};
    const double extent = NestedSceneItemExtent(item, 0, true, mixer);
    EXPECT_DOUBLE_EQ(0.5, extent);
    const SIZE size = NestedSceneSize(leftHalf, extent, mixer);
    EXPECT_EQ(480, size.cx);
    EXPECT_EQ(540, size.cy);

    // keep_ar takes the smaller side, otherwise the larger; a quarter-turned canvas trades sides in mixer terms.
    const float wide[4] = {0, 0, 0.8f, 0.4f};
    EXPECT_NEAR(0.4, NestedSceneItemExtent(wide, 0, true, mixer), 1e-6);
    EXPECT_NEAR(0.8, NestedSceneItemExtent(wide, 0, false, mixer), 1e-6);
    EXPECT_NEAR(0.8 * 1080 / 1920, NestedSceneItemExtent(wide, 90, true, mixer), 1e-6);
    EXPECT_NEAR(0.4 * 1920 / 1080, NestedSceneItemExtent(wide, 270, false, mixer), 1e-6);
    EXPECT_EQ(0, NestedSceneItemExtent(wide, 0, true, SIZE{0, 0}));
}

TEST(NestedScene, QuarterTurnKeepsTheCentre)
{
    float rect[4] = {0.25f, 0.25f, 0.75f, 0.5f};  // 960 x 270 pixels on 1920 x 1080
    TurnRectQuarter(rect, SIZE{1920, 1080});
    EXPECT_NEAR(0.5, (rect[0] + rect[2]) / 2, 1e-6);
    EXPECT_NEAR(0.375, (rect[1] + rect[3]) / 2, 1e-6);
    EXPECT_NEAR(270.0 / 1920, rect[2] - rect[0], 1e-6);  // 270 x 960 pixels now
    EXPECT_NEAR(960.0 / 1080, rect[3] - rect[1], 1e-6);
}

class VideoSourceNativeSize : public StandinTest {};

TEST_F(VideoSourceNativeSize, StoredSizeThenGraph)
{
    ComPtr<CVideoSource> source;
    ASSERT_EQ(S_OK, CreateVideoSource(source));
    source->m_type = kSourceMediaFile;
    SIZE size{};
    EXPECT_FALSE(source->GetNativeSize(size, 0));
    source->m_nativeSize = {320, 240};
    EXPECT_TRUE(source->GetNativeSize(size, 0));
    EXPECT_EQ(320, size.cx);

    ASSERT_EQ(S_OK, source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER));
    auto control = ControlOf(source->m_sourceGraph.Get());
    ASSERT_EQ(S_OK, ScriptStandin(control.Get(), L"answer:target\\video\\native", L"1920,1080"));
    ASSERT_EQ(S_OK, ScriptStandin(control.Get(), L"answer:target\\video\\aspect", L"4,3"));
    EXPECT_TRUE(source->GetNativeSize(size, 0));
    EXPECT_EQ(1920, size.cx);
    EXPECT_EQ(1080, size.cy);
    EXPECT_TRUE(source->GetNativeSize(size, 1));  // the aspect replaces the size
    EXPECT_EQ(4, size.cx);
    EXPECT_EQ(3, size.cy);

    ASSERT_EQ(S_OK, ScriptStandin(control.Get(), L"answer:target\\video\\native", L"0,1080"));
    EXPECT_TRUE(source->GetNativeSize(size, 1));  // falls back to the stored size
    EXPECT_EQ(320, size.cx);

    source->m_type = kSourceNestedScene;  // never the stored size
    EXPECT_FALSE(source->GetNativeSize(size, 0));
}

namespace {

// Saves a fixed state, or fails as told.
class FixedPersist : public IPersistStream {
public:
    std::string state;
    HRESULT saveResult = S_OK;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IPersistStream && iid != IID_IPersist) return E_NOINTERFACE;
        *object = static_cast<IPersistStream*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream* stream, BOOL) override
    {
        if (FAILED(saveResult)) return saveResult;
        return state.empty() ? S_OK : stream->Write(state.data(), ULONG(state.size()), nullptr);
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

} // namespace

TEST(SavePersistStreamAsBase64, StatesAndFailures)
{
    FixedPersist object;
    object.state = std::string("\x00\x01\xFEstate", 8);
    CString text = L"old";
    ASSERT_EQ(S_OK, SavePersistStreamAsBase64(&object, text));
    std::string expected;
    CBase64Codec().Encode(reinterpret_cast<const BYTE*>(object.state.data()), object.state.size(), expected);
    EXPECT_EQ(CString(expected.c_str()), text);

    object.state.clear();
    ASSERT_EQ(S_OK, SavePersistStreamAsBase64(&object, text));
    EXPECT_TRUE(text.IsEmpty());

    text = L"kept";
    object.saveResult = STG_E_MEDIUMFULL;
    EXPECT_EQ(STG_E_MEDIUMFULL, SavePersistStreamAsBase64(&object, text));
    EXPECT_EQ(CString(L"kept"), text);
    EXPECT_EQ(E_POINTER, SavePersistStreamAsBase64(nullptr, text));
}

namespace {

using VideoSourceLife = StandinTest;

// A source is born with the context through which plug-ins answer its page, and
// its end lets the page go as a disconnection does.
TEST_F(VideoSourceLife, TheScriptContextComesWithTheSourceAndLosesThePageWithIt)
{
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<IRenderEngineObject> page;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"p\" type=\"cef\" />"), nullptr, page.Put()), S_OK);
    ComPtr<CCorvixScriptDllCtx> context;
    {
        ComPtr<CVideoSource> source;
        ASSERT_EQ(CreateVideoSource(source), S_OK);
        context = source->m_scriptContext;
        ASSERT_TRUE(context);
        ASSERT_EQ(page.As(source->m_pageBrowser), S_OK);
        context->Attach(source->m_pageBrowser.Get());
        EXPECT_EQ(context->IsValid(nullptr), S_OK);
    }
    EXPECT_EQ(context->IsValid(nullptr), RPC_E_DISCONNECTED);
}

} // namespace
