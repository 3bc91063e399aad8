// The render engine's start-up on the stand-in engine: the class asked for, the
// configuration calls in order, the pixel-shader objects and the failures that
// end it; the shader programs through the system's HLSL compiler.
#include "views/VideoThread.h"

#include <d3dcommon.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "common/AutomationWitness.h"
#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "views/VideoShaders.h"

namespace {

const std::vector<CString> kAllShaderIds = {
    L"ccshader_nokeynocc", L"ccshader_nokeycc", L"ccshader_chromakeynocc", L"ccshader_chromakeycc",
    L"ccshader_colorkeynocc", L"ccshader_colorkeycc", L"ccshader_chromargbkeynocc", L"ccshader_chromargbkeycc",
    L"shader_randomnoise", L"shader_maskedgebitmap", L"shader_maskedgebitmap_inv",
    L"shader_maskedgebitmap_showmask", L"shader_maskedgescenebitmap", L"shader_maskedgescenebitmap_showmask",
    L"shader_panorama"};

void ScriptNext(const wchar_t* key, const wchar_t* value)
{
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"render"), BStr(key), BStr(value)), S_OK);
}

class RenderEngineStartup : public StandinTest {
protected:
    void SetUp() override
    {
        window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        thread->m_mainDlg = &dlg;
        dlg.m_options.mixerAdapter = 2;
        dlg.m_settings.m_scrCap.m_w8MipMaps = 5;
        dlg.m_settings.m_scrCap.m_frameTime = 333333;
        dlg.m_settings.m_scrCap.m_magFilter = L"point";
        dlg.m_options.sliCrossfire = 3;
        dlg.m_frameTime = 400000;
    }
    void TearDown() override
    {
        thread.reset();
        DestroyWindow(window);
        StandinTest::TearDown();
    }
    // The ids of the shader objects the engine was asked for, in order.
    static std::vector<CString> CreatedIds(IStandinControl* engine)
    {
        std::vector<CString> ids;
        LONG count = 0;
        engine->GetDocumentCount(&count);
        for (LONG index = 0; index < count; ++index) ids.push_back(StandinDocumentValue(engine, index, L"id"));
        return ids;
    }

    CCorvixMavrenProxy automation;  // outlives the window, as the real one does
    CCorvixMavrenDlg dlg;
    std::unique_ptr<CVideoThread> thread = std::make_unique<CVideoThread>();
    HWND window = nullptr;
};

TEST_F(RenderEngineStartup, ConfiguresTheEngineOfTheModeAndRegistersItsShaders)
{
    struct Case {
        uint32_t flags;
        CLSID engineClass;
        size_t shaders;
    };
    for (const Case& mode : {Case{CCorvixMavrenDlg::kFlagRenderEngine3, CLSID_RenderEngine3, 15},
                             Case{0, CLSID_RenderEngine, 9}}) {
        SCOPED_TRACE(mode.shaders);
        ScriptNext(L"answer:swgfx", L"1");
        ScriptNext(L"answer:msaacaps", L"2,4");
        ScriptNext(L"answer:texfilter", L"255");
        dlg.m_flags = mode.flags;
        thread = std::make_unique<CVideoThread>();
        thread->m_mainDlg = &dlg;
        LogCapture log;
        ASSERT_EQ(thread->InitRenderEngine(window), S_OK);

        ComPtr<IPersist> persist;
        ASSERT_EQ(thread->m_renderEngine.As(persist), S_OK);
        CLSID created{};
        persist->GetClassID(&created);
        EXPECT_EQ(created, mode.engineClass);
        EXPECT_EQ(thread->m_startupWindow, window);
        EXPECT_TRUE(thread->m_referenceClock);
        EXPECT_TRUE(thread->ThreadExists());
        EXPECT_EQ(dlg.m_softwareGraphics, 1);
        EXPECT_EQ(dlg.m_options.msaaCaps, L"2,4");
        EXPECT_NE(log.Text().find(L"tex filter supported 000000FF, aa 2,4"), std::wstring::npos);

        const ComPtr<IStandinControl> engine = FindStandin(L"render");
        std::vector<CString> expected = {
            L"SetInt64Parameter(adapter, 2)",
            L"Initialize(window)",
            L"GetIntParameter(swgfx)",
            L"GetParameter(msaacaps)",
            L"SetIntParameter(objtype\\screenw8\\mipmaps, 1)",
            L"SetInt64Parameter(objtype\\screen\\frametime, 333333)",
            L"SetParameter(objtype\\screen\\magfilter, point)",
            L"SetIntParameter(slicrossfire, 3)",
            L"GetIntParameter(texfilter)",
            L"SetFrameTime(400000)",
        };
        for (size_t index = 0; index < mode.shaders; ++index)
            expected.push_back(L"CreateObject(doc#" + CString(std::to_wstring(index).c_str()) + L")");
        // The thread starts last; what follows the start-up is its frames, never another object.
        std::vector<CString> journal = JournalOf(engine.Get());
        ASSERT_GE(journal.size(), expected.size());
        EXPECT_TRUE(std::none_of(journal.begin() + ptrdiff_t(expected.size()), journal.end(),
                                 [](const CString& line) { return StringStartsWith(line, L"CreateObject("); }));
        journal.resize(expected.size());
        EXPECT_EQ(journal, expected);
        const std::vector<CString> ids(kAllShaderIds.begin(), kAllShaderIds.begin() + mode.shaders);
        EXPECT_EQ(CreatedIds(engine.Get()), ids);
        for (size_t slot = 0; slot < CVideoThread::kShaderSlots; ++slot)
            EXPECT_EQ(thread->m_shaderObjects[slot].Get() != nullptr, slot < mode.shaders) << slot;
        EXPECT_EQ(StandinDocumentValue(engine.Get(), 0, L"type"), L"pixshader");
        EXPECT_NE(StandinDocumentValue(engine.Get(), 0, L"data\\value").Find(L"return c0;"), -1);
        StandinRegistry()->Reset();
    }
}

TEST_F(RenderEngineStartup, TexFilterThatCannotBeReadIsLoggedAsZero)
{
    LogCapture log;
    ASSERT_EQ(thread->InitRenderEngine(window), S_OK);
    EXPECT_NE(log.Text().find(L"tex filter supported 00000000, aa "), std::wstring::npos);
}

TEST_F(RenderEngineStartup, FailuresEndTheStartUpWithTheirResultAndNoThread)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* error;  // the engine's "error" text, null: none
        HRESULT expected;
        size_t shaders;        // shader objects asked for
        size_t events;         // "RE init fail" events
    };
    const Case cases[] = {
        {L"hr:Initialize", L"0x80004005", L"no device", E_FAIL, 0, 1},
        {L"hr:Initialize", L"0x80004005", nullptr, E_FAIL, 0, 0},
        {L"hr:Initialize", L"0x80004005", L"", E_FAIL, 0, 0},
        {L"clock:refuse", L"1", nullptr, E_NOINTERFACE, 0, 0},
        {L"hr:CreateObject:ccshader_chromakeycc", L"0x8007000E", nullptr, E_OUTOFMEMORY, 4, 0},
    };
    ComPtr<CRecordingSink> sink;
    ConsumeAsAutomation(dlg, automation, sink);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        ScriptNext(test.key, test.value);
        if (test.error) ScriptNext(L"answer:error", test.error);
        thread = std::make_unique<CVideoThread>();
        thread->m_mainDlg = &dlg;
        EXPECT_EQ(thread->InitRenderEngine(window), test.expected);
        EXPECT_FALSE(thread->ThreadExists());
        const ComPtr<IStandinControl> engine = FindStandin(L"render");
        std::vector<CString> journal = JournalOf(engine.Get());
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const CString& line) { return line.Left(13) == L"CreateObject("; }),
                  ptrdiff_t(test.shaders));
        if (test.shaders) {
            EXPECT_EQ(journal.back(), L"CreateObject(doc#3)");
        }
        EXPECT_EQ(std::find(journal.begin(), journal.end(), L"SetFrameTime(400000)") != journal.end(),
                  test.shaders > 0);
        ASSERT_EQ(sink->calls.size(), test.events);
        if (test.events) {
            const CRecordingSink::Call& call = sink->calls[0];
            EXPECT_EQ(call.dispid, CProxy_ICorvixMavrenEvents::kOnEvent);
            ASSERT_EQ(call.arguments.size(), 3u);
            EXPECT_EQ(CString(call.arguments[2].bstrVal), L"RE init fail");
            EXPECT_EQ(CString(call.arguments[1].bstrVal), L"no device");
            EXPECT_TRUE(call.nullTexts[0]);
        }
        sink->calls.clear();
        StandinRegistry()->Reset();
    }
}

TEST_F(RenderEngineStartup, EndStopsTheThreadThenLetsTheShadersGoLastSlotFirstThenTheEngine)
{
    ScriptNext(L"journal:destroy", L"1");
    ASSERT_EQ(thread->InitRenderEngine(window), S_OK);
    const ComPtr<IStandinControl> engine = FindStandin(L"render");
    engine->ClearJournal();
    thread.reset();
    std::vector<CString> expected;
    for (size_t slot = kAllShaderIds.size(); slot-- > 0;) expected.push_back(L"Destroyed(" + kAllShaderIds[slot] + L")");
    expected.push_back(L"Destroyed()");
    // Frames the thread made before it stopped come first; nothing of the thread follows a release.
    std::vector<CString> journal = JournalOf(engine.Get());
    const auto firstRelease = std::find_if(journal.begin(), journal.end(),
                                           [](const CString& line) { return StringStartsWith(line, L"Destroyed("); });
    EXPECT_EQ(std::vector<CString>(firstRelease, journal.end()), expected);
}

// The programs as the system's HLSL compiler sees them: the shader-model-2/3
// texts alone, the shader-model-4 fragments inside a frame like the engine's.
using D3DCompileFn = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, void*, const char*,
                                      const char*, UINT, UINT, ID3DBlob**, ID3DBlob**);

constexpr char kFragmentFrame[] =
    "Texture2D psTexture : register(t0);\n"
    "SamplerState psSampler : register(s0);\n"
    "cbuffer ObjectFrame : register(b0) { float psfx, psfy, psfu, psfv, pswidth, psheight; };\n"
    "struct PS_INPUT { float4 pos : SV_POSITION; float2 tex : TEXCOORD0; };\n"
    "#define PS_SAMPLE(crd) psTexture.Sample(psSampler, crd)\n";

// Some compilers lack intrinsics and calls of functions; macros of the same
// types let such a compiler check the rest of a program.
constexpr char kIntrinsicStandins[] =
    "#define sin(a) (a)\n"
    "#define asin(a) (a)\n"
    "#define cos(a) (a)\n"
    "#define sqrt(a) (a)\n"
    "#define frac(a) (a)\n"
    "#define fmod(a, b) ((a) - (b))\n"
    "#define smoothstep(a, b, c) ((c) - (a) - (b))\n"
    "#define any(a) ((a).x || (a).y || (a).z)\n"
    "#define atan2(a, b) ((a) - (b))\n"
    "#define step(a, b) ((b) - (a))\n"
    "#define all(a) ((a).x && (a).y && (a).z)\n"
    "#define tex2D(s, a) ((a).xyxy)\n"
    "#define SampleLevel(s, a, level) Sample(s, a)\n";

TEST(ShaderPrograms, CompileWithTheSystemCompiler)
{
    const HMODULE compiler = LoadLibraryW(L"d3dcompiler_47.dll");
    const auto compile =
        compiler ? reinterpret_cast<D3DCompileFn>(reinterpret_cast<void*>(GetProcAddress(compiler, "D3DCompile")))
                 : nullptr;
    if (!compile) GTEST_SKIP() << "no d3dcompiler_47 in this system";
    // The result and the compiler's messages.
    const auto run = [compile](const std::string& source, const char* profile) {
        ComPtr<ID3DBlob> code, errors;
        const HRESULT hr = compile(source.data(), source.size(), "shader", nullptr, nullptr, "main", profile, 0, 0,
                                   code.Put(), errors.Put());
        return std::pair{hr, std::string(errors ? static_cast<const char*>(errors->GetBufferPointer()) : "")};
    };
    const auto missingFeature = [](const std::string& messages) {
        return messages.find("is not defined") != std::string::npos ||
               messages.find("not yet implemented") != std::string::npos;
    };
    for (const VideoShaderRow& row : VideoShaderTable()) {
        struct Form {
            const char* base64;
            const char* frame;
            const char* profile;
        };
        for (const Form& form : {Form{row.model4, kFragmentFrame, "ps_4_0"}, Form{row.model23, "", "ps_3_0"}, Form{row.model23, "", "ps_2_0"}}) {
            CString program;
            ASSERT_EQ(DecodeShaderProgram(form.base64, program), S_OK);
            if (program.IsEmpty()) continue;
            const std::string text = ToUtf8(program);
            auto [hr, messages] = run(form.frame + text, form.profile);
            if (FAILED(hr) && missingFeature(messages)) {
                std::tie(hr, messages) = run(form.frame + std::string(kIntrinsicStandins) + text, form.profile);
                if (FAILED(hr) && messages.find("not yet implemented") != std::string::npos) {
                    std::printf("%s %s: the compiler lacks a feature: %s\n", ToUtf8(row.id).c_str(), form.profile,
                                messages.c_str());
                    continue;
                }
            }
            EXPECT_EQ(hr, S_OK) << CString(row.id).Str().c_str() << " " << form.profile << ": " << messages;
        }
    }
    FreeLibrary(compiler);
}

} // namespace
