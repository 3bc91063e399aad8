// The in-process server: class objects and self-registration of every stand-in.
#include <objbase.h>

#include <iterator>

#include "interfaces/AudioMixer.h"
#include "interfaces/AudioProxy.h"
#include "interfaces/GameEnumerator.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/FileInformation.h"
#include "interfaces/ProcessTag.h"
#include "interfaces/CaptureFilters.h"
#include "interfaces/DeckLinkDevices.h"
#include "interfaces/ElgatoCapture.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "platform/ClassFactory.h"
#include "platform/ComUuid.h"
#include "platform/HResult.h"
#include "platform/ComRegistrar.h"
#include "standins/StandinAudio.h"
#include "standins/StandinBrowser.h"
#include "standins/StandinClassRegistration.h"
#include "standins/StandinFileInformation.h"
#include "standins/StandinProcessTag.h"
#include "standins/StandinControl.h"
#include "standins/StandinDevices.h"
#include "standins/StandinGraphBuilder.h"
#include "interfaces/HudOverlay.h"
#include "standins/StandinFlash.h"
#include "standins/StandinHud.h"
#include "standins/StandinPowerPoint.h"
#include "standins/StandinRegistry.h"
#include "standins/StandinRenderEngine.h"
#include "interfaces/Skype.h"
#include "standins/StandinSkype.h"
#include "interfaces/GameSourceControl.h"
#include "standins/StandinGameControl.h"
#include "interfaces/OutputFilters.h"
#include "standins/StandinOutputFilters.h"

namespace {

HMODULE g_module = nullptr;

template <const CLSID* Created>
struct GraphBuilderClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateGraphBuilder(outer, iid, object, *Created);
    }
};
template <const CLSID* Created>
struct RenderEngineClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateRenderEngine(outer, iid, object, *Created);
    }
};
struct ParameterObjectClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateParameterObject(outer, iid, object);
    }
};
struct BrowserHostClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateBrowserHost(outer, iid, object);
    }
};
struct ProcessTagClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateProcessTag(outer, iid, object);
    }
};
struct FileInformationClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateFileInformation(outer, iid, object);
    }
};
struct SoundEngineClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateSoundEngine(outer, iid, object);
    }
};
struct AudioProxyServerClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateAudioProxyServer(outer, iid, object);
    }
};
struct GameEnumeratorClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateGameEnumerator(outer, iid, object);
    }
};
struct DeviceHelperClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateDeviceHelper(outer, iid, object);
    }
};
struct PowerPointClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreatePowerPoint(outer, iid, object);
    }
};
struct FlashControlClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateFlashControl(outer, iid, object);
    }
};
struct HudOverlayClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateHudOverlay(outer, iid, object);
    }
};
struct RegistryClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateRegistry(outer, iid, object);
    }
};

struct SkypeClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateSkype(outer, iid, object);
    }
};
struct GameSourceControlClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateGameSourceControl(outer, iid, object);
    }
};
struct DeckLinkClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateDeckLinkDevices(outer, iid, object);
    }
};
template <const wchar_t* Kind> struct DeviceFilterClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateDeviceFilter(Kind, outer, iid, object);
    }
};
template <const wchar_t* Kind> struct OutputFilterClass {
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object)
    {
        return standin::CreateOutputFilter(Kind, outer, iid, object);
    }
};
constexpr wchar_t kFrameRateConverter[] = L"framerateconv";
constexpr wchar_t kEncoderContext[] = L"encoderctx";
constexpr wchar_t kStreamDelay[] = L"streamdelay";
constexpr wchar_t kStreamSchedule[] = L"streamschedule";
constexpr wchar_t kSmartCam[] = L"smartcam";
constexpr wchar_t kRealSense[] = L"realsense";
constexpr wchar_t kDemux[] = L"demux";
constexpr wchar_t kVideoDecoder[] = L"vdec";
constexpr wchar_t kAudioDecoder[] = L"adec";
constexpr wchar_t kElgato[] = L"elgato";
constexpr wchar_t kPcmCompressor[] = L"pcmcompressor";

// Every Windows machine lists the PCM audio compressor ("AcmId" 1) among its audio
// compressors; Wine lists none, so the stand-ins add one of their own.
constexpr CLSID kCategoryAudioCompressor = corvix_uuid::Parse("33D9A761-90C8-11D0-BD43-00A0C911CE86");
constexpr CLSID CLSID_StandinPcmCompressor = corvix_uuid::Parse("B75FBFE1-D7CA-4C37-807D-481F27D104A6");
const CategoryFilterRegistration kPcmCompressorEntry = {&kCategoryAudioCompressor, &CLSID_StandinPcmCompressor,
                                                        L"PCM", L"AcmId", 1};

struct ServedClass {
    ComClassRegistration registration;
    IClassFactory* factory;
};

// "Both": the objects are created in the caller's apartment, whatever its kind;
// their interfaces have no proxies, and they lock what they share.
const ServedClass kClasses[] = {
    {{&CLSID_GraphBuilderEngine, L"CorvixMavren stand-in: graph builder", L"Both"},
     &CClassFactory<GraphBuilderClass<&CLSID_GraphBuilderEngine>>::Instance()},
    {{&CLSID_GraphBuilderEngineFallback1, L"CorvixMavren stand-in: graph builder", L"Both"},
     &CClassFactory<GraphBuilderClass<&CLSID_GraphBuilderEngineFallback1>>::Instance()},
    {{&CLSID_GraphBuilderEngineFallback2, L"CorvixMavren stand-in: graph builder", L"Both"},
     &CClassFactory<GraphBuilderClass<&CLSID_GraphBuilderEngineFallback2>>::Instance()},
    {{&CLSID_RenderEngine, L"CorvixMavren stand-in: render engine", L"Both"},
     &CClassFactory<RenderEngineClass<&CLSID_RenderEngine>>::Instance()},
    {{&CLSID_RenderEngine3, L"CorvixMavren stand-in: render engine", L"Both"},
     &CClassFactory<RenderEngineClass<&CLSID_RenderEngine3>>::Instance()},
    {{&CLSID_RenderParameterObject, L"CorvixMavren stand-in: render parameter object", L"Both"},
     &CClassFactory<ParameterObjectClass>::Instance()},
    {{&CLSID_BrowserHost, L"CorvixMavren stand-in: browser host", L"Both"},
     &CClassFactory<BrowserHostClass>::Instance()},
    {{&CLSID_SoundEngine, L"CorvixMavren stand-in: sound engine", L"Both"},
     &CClassFactory<SoundEngineClass>::Instance()},
    {{&CLSID_AudioProxyServer, L"CorvixMavren stand-in: audio proxy server", L"Both"},
     &CClassFactory<AudioProxyServerClass>::Instance()},
    {{&CLSID_GameEnumerator, L"CorvixMavren stand-in: game enumerator", L"Both"},
     &CClassFactory<GameEnumeratorClass>::Instance()},
    {{&CLSID_DeviceHelper, L"CorvixMavren stand-in: device helper", L"Both"},
     &CClassFactory<DeviceHelperClass>::Instance()},
    {{&CLSID_PowerPointApplication, L"CorvixMavren stand-in: PowerPoint", L"Both"},
     &CClassFactory<PowerPointClass>::Instance()},
    {{&CLSID_StandinFlashControl, L"CorvixMavren stand-in: Flash movie control", L"Both"},
     &CClassFactory<FlashControlClass>::Instance()},
    {{&CLSID_HudOverlay, L"CorvixMavren stand-in: in-game overlay", L"Both"},
     &CClassFactory<HudOverlayClass>::Instance()},
    {{&CLSID_StandinRegistry, L"CorvixMavren stand-in registry", L"Both"},
     &CClassFactory<RegistryClass>::Instance()},
    {{&CLSID_DeckLinkDeviceInfo, L"CorvixMavren stand-in: DeckLink devices", L"Both"},
     &CClassFactory<DeckLinkClass>::Instance()},
    {{&CLSID_SmartCamFilter, L"CorvixMavren stand-in: smart-camera filter", L"Both"},
     &CClassFactory<DeviceFilterClass<kSmartCam>>::Instance()},
    {{&CLSID_DepthGreenScreenSource, L"CorvixMavren stand-in: depth-camera source filter", L"Both"},
     &CClassFactory<DeviceFilterClass<kRealSense>>::Instance()},
    {{&CLSID_Mpeg2Demultiplexer, L"CorvixMavren stand-in: MPEG-2 demultiplexer", L"Both"},
     &CClassFactory<DeviceFilterClass<kDemux>>::Instance()},
    {{&CLSID_CardVideoDecoder, L"CorvixMavren stand-in: capture card video decoder", L"Both"},
     &CClassFactory<DeviceFilterClass<kVideoDecoder>>::Instance()},
    {{&CLSID_CardAudioDecoder, L"CorvixMavren stand-in: capture card audio decoder", L"Both"},
     &CClassFactory<DeviceFilterClass<kAudioDecoder>>::Instance()},
    {{&CLSID_ElgatoCaptureFilter, L"CorvixMavren stand-in: Elgato capture filter", L"Both"},
     &CClassFactory<DeviceFilterClass<kElgato>>::Instance()},
    {{&CLSID_ProcessTag, L"CorvixMavren stand-in: process tag", L"Both"},
     &CClassFactory<ProcessTagClass>::Instance()},
    {{&CLSID_FileInformation, L"CorvixMavren stand-in: file information", L"Both"},
     &CClassFactory<FileInformationClass>::Instance()},
    {{&CLSID_Skype, L"CorvixMavren stand-in: Skype", L"Both"}, &CClassFactory<SkypeClass>::Instance()},
    {{&CLSID_GameSourceControl, L"CorvixMavren stand-in: game-source control", L"Both"},
     &CClassFactory<GameSourceControlClass>::Instance()},
    {{&CLSID_FrameRateConverter, L"CorvixMavren stand-in: frame-rate converter", L"Both"},
     &CClassFactory<OutputFilterClass<kFrameRateConverter>>::Instance()},
    {{&CLSID_EncoderContext, L"CorvixMavren stand-in: encoder context", L"Both"},
     &CClassFactory<OutputFilterClass<kEncoderContext>>::Instance()},
    {{&CLSID_StreamDelayFilter, L"CorvixMavren stand-in: stream-delay filter", L"Both"},
     &CClassFactory<OutputFilterClass<kStreamDelay>>::Instance()},
    {{&CLSID_StreamScheduleFilter, L"CorvixMavren stand-in: stream-schedule filter", L"Both"},
     &CClassFactory<OutputFilterClass<kStreamSchedule>>::Instance()},
    {{&CLSID_StandinPcmCompressor, L"CorvixMavren stand-in: PCM audio compressor", L"Both"},
     &CClassFactory<DeviceFilterClass<kPcmCompressor>>::Instance()},
};

template <class Visit> HRESULT ForEachRegistration(Visit&& visit)
{
    ComClassRegistration registrations[std::size(kClasses)];
    for (size_t i = 0; i < std::size(kClasses); ++i) registrations[i] = kClasses[i].registration;
    return visit(registrations, std::size(kClasses));
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ServedClass& served : kClasses)
        if (clsid == *served.registration.clsid) return served.factory->QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The records of every stand-in stay for the tests as long as the process runs.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    wchar_t path[MAX_PATH] = {};
    const HRESULT hr = GetModulePath(g_module, path, MAX_PATH);
    if (FAILED(hr)) return hr;
    RETURN_IF_FAILED(ForEachRegistration([&](const ComClassRegistration* classes, size_t count) {
        return RegisterComClasses(classes, count, L"InprocServer32", path);
    }));
    return RegisterCategoryFilter(kPcmCompressorEntry);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    RETURN_IF_FAILED(UnregisterCategoryFilter(kPcmCompressorEntry));
    return ForEachRegistration(
        [](const ComClassRegistration* classes, size_t count) { return UnregisterComClasses(classes, count); });
}
