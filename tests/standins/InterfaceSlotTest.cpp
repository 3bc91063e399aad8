// The outside components are called by entry number; these calls go through the
// raw table at the numbers the interfaces must have and check, in the stand-ins'
// journals, that the intended operation answered.
#include "common/StandinAccess.h"
#include "common/Test.h"

#include <functional>

#include "interfaces/BrowserHost.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "interfaces/Skype.h"
#include "platform/BstrArray.h"

namespace {

using InterfaceSlots = StandinTest;

template <class... Args> HRESULT CallEntry(IUnknown* object, int entry, Args... args)
{
    using Entry = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
    return reinterpret_cast<Entry>((*reinterpret_cast<void***>(object))[entry])(object, args...);
}

ComPtr<IUnknown> Graph()
{
    ComPtr<IGraphBuilderEngine> graph;
    graph.CreateInstance(CLSID_GraphBuilderEngine);
    return ComPtr<IUnknown>(graph.Get());
}
ComPtr<IUnknown> Engine()
{
    ComPtr<IRenderEngine> engine;
    engine.CreateInstance(CLSID_RenderEngine);
    return ComPtr<IUnknown>(engine.Get());
}
ComPtr<IUnknown> EngineObject()
{
    ComPtr<IRenderEngine> engine;
    engine.CreateInstance(CLSID_RenderEngine);
    ComPtr<IRenderEngineObject> object;
    if (engine) engine->CreateObject(BStr(L"<object id=\"o\" type=\"video\" />"), nullptr, object.Put());
    return ComPtr<IUnknown>(object.Get());
}
ComPtr<IUnknown> Host()
{
    ComPtr<IBrowserHost> host;
    host.CreateInstance(CLSID_BrowserHost);
    return ComPtr<IUnknown>(host.Get());
}
ComPtr<IUnknown> Browser()
{
    ComPtr<ICefBrowser> browser;
    if (auto host = Host()) static_cast<IBrowserHost*>(host.Get())->CreateBrowser(browser.Put());
    return ComPtr<IUnknown>(browser.Get());
}
ComPtr<IUnknown> Skype()
{
    ComPtr<ISkype> skype;
    skype.CreateInstance(CLSID_Skype);
    return ComPtr<IUnknown>(skype.Get());
}

struct EntryCase {
    const char* name;
    std::function<ComPtr<IUnknown>()> make;
    std::function<HRESULT(IUnknown*)> call;
    const wchar_t* journalLine;
};

TEST_F(InterfaceSlots, EachNumberedEntryReachesItsOperation)
{
    const BStr path(L"p"), value(L"v"), document(L"<configure />");
    BSTR listed[] = {value.Get()};
    SafeArrayOwner list;
    ASSERT_HRESULT_SUCCEEDED(CreateBstrArray(listed, 1, list.Put()));
    const EntryCase cases[] = {
        {"graph 7", Graph, [&](IUnknown* o) { LONG v; return CallEntry(o, 7, path.Get(), &v); }, L"GetIntParameter(p)"},
        {"graph 8", Graph, [&](IUnknown* o) { return CallEntry(o, 8, path.Get(), LONG(5)); }, L"SetIntParameter(p, 5)"},
        {"graph 11", Graph, [&](IUnknown* o) { HANDLE h; return CallEntry(o, 11, path.Get(), &h); }, L"GetHandleParameter(p)"},
        {"graph 15", Graph, [&](IUnknown* o) { BStr v; return CallEntry(o, 15, path.Get(), v.Put()); }, L"GetParameter(p)"},
        {"graph 16", Graph, [&](IUnknown* o) { return CallEntry(o, 16, path.Get(), value.Get()); }, L"SetParameter(p, v)"},
        {"graph 24", Graph, [&](IUnknown* o) { return CallEntry(o, 24, document.Get()); }, L"Configure(doc#0)"},
        {"graph 25", Graph, [&](IUnknown* o) { return CallEntry(o, 25, document.Get()); }, L"Build(doc#0)"},
        {"graph 26", Graph, [&](IUnknown* o) { return CallEntry(o, 26, BSTR(nullptr)); }, L"Rebuild(null)"},
        {"graph 27", Graph, [&](IUnknown* o) { LONG n; return CallEntry(o, 27, &n); }, L"GetSourceStreamCount()"},
        {"graph 29", Graph, [&](IUnknown* o) { IPin* p = nullptr; return CallEntry(o, 29, LONG(0), &p); }, L"GetSourceStreamPin(0)"},
        {"graph 32", Graph, [&](IUnknown* o) { IUnknown* n = nullptr; return CallEntry(o, 32, path.Get(), &n); }, L"GetNode(p)"},
        {"graph 33", Graph, [&](IUnknown* o) { return CallEntry(o, 33, path.Get(), static_cast<IUnknown*>(nullptr)); }, L"BindNode(p, null)"},
        {"graph 36", Graph, [&](IUnknown* o) { LONGLONG d; return CallEntry(o, 36, &d); }, L"GetDuration()"},
        {"graph 43", Graph, [&](IUnknown* o) { return CallEntry(o, 43, path.Get(), HWND(nullptr), DWORD(0)); }, L"PropertyCall(p, null, 0)"},
        {"engine 24", Engine, [&](IUnknown* o) { return CallEntry(o, 24, HWND(nullptr)); }, L"Initialize(null)"},
        {"engine 25", Engine, [&](IUnknown* o) {
             IRenderEngineObject* created = nullptr;
             const HRESULT hr = CallEntry(o, 25, BStr(L"<object id=\"x\" />").Get(), static_cast<const void*>(nullptr), &created);
             if (created) created->Release();
             return hr; }, L"CreateObject(doc#0)"},
        {"engine 26", Engine, [&](IUnknown* o) { return CallEntry(o, 26, LONGLONG(333333)); }, L"SetFrameTime(333333)"},
        {"object 26", EngineObject, [&](IUnknown* o) { return CallEntry(o, 26, BStr(L"<object id=\"o\" />").Get(), LONG(0)); }, L"SetObjectXml(doc#1)"},
        {"object 27", EngineObject, [&](IUnknown* o) { return CallEntry(o, 27, path.Get(), LONG(0), static_cast<IUnknown*>(nullptr)); }, L"BindObject(p, null)"},
        {"host 3", Host, [&](IUnknown* o) { return CallEntry(o, 3, document.Get()); }, L"Initialize(doc#0)"},
        {"host 4", Host, [&](IUnknown* o) { return CallEntry(o, 4); }, L"Shutdown()"},
        {"host 7", Host, [&](IUnknown* o) { return CallEntry(o, 7, path.Get(), value.Get(), BSTR(nullptr)); }, L"CookieDelete(p, v, null)"},
        {"host 9", Host, [&](IUnknown* o) { BStr v; return CallEntry(o, 9, v.Put()); }, L"GetVersion()"},
        {"host 10", Host, [&](IUnknown* o) { return CallEntry(o, 10, path.Get(), value.Get(), BSTR(nullptr)); }, L"CookieSet(p, v, null)"},
        {"browser 3", Browser, [&](IUnknown* o) { return CallEntry(o, 3, document.Get()); }, L"Create(doc#0)"},
        {"browser 4", Browser, [&](IUnknown* o) { BStr v; return CallEntry(o, 4, v.Put()); }, L"GetDefaultConfiguration()"},
        {"browser 5", Browser, [&](IUnknown* o) { return CallEntry(o, 5, static_cast<ICefBrowserCB*>(nullptr)); }, L"SetCallback(null)"},
        {"browser 9", Browser, [&](IUnknown* o) { return CallEntry(o, 9, path.Get()); }, L"LoadUrl(p)"},
        {"browser 11", Browser, [&](IUnknown* o) { return CallEntry(o, 11, path.Get(), value.Get()); }, L"LoadHtml(p, v)"},
        {"browser 12", Browser, [&](IUnknown* o) { DWORD id = 0; return CallEntry(o, 12, &id); }, L"GetRenderProcessId()"},
        {"browser 21", Browser, [&](IUnknown* o) { return CallEntry(o, 21, DWORD(9), UINT(512), WPARAM(1), LPARAM(2), DWORD(0)); }, L"SendInputMessage(9, 512, 1, 2)"},
        {"browser 22", Browser, [&](IUnknown* o) { return CallEntry(o, 22, value.Get()); }, L"ExecuteScript(v)"},
        {"browser 23", Browser, [&](IUnknown* o) { return CallEntry(o, 23, value.Get(), path.Get()); }, L"ExecuteScriptInFrame(v, p)"},
        {"browser 29", Browser, [&](IUnknown* o) { return CallEntry(o, 29, 2.0f); }, L"SetScaleFactor(2)"},
        {"browser 30", Browser, [&](IUnknown* o) { float s; return CallEntry(o, 30, &s); }, L"GetScaleFactor()"},
        {"skype 33", Skype, [&](IUnknown* o) { return CallEntry(o, 33, LONG(5), VARIANT_BOOL(VARIANT_FALSE)); }, L"Attach(5, 0)"},
        {"browser 38", Browser, [&](IUnknown* o) { return CallEntry(o, 38, path.Get(), value.Get(), list.Get()); }, L"SendProcessMessage(p, v, [\"v\"])"},
        {"browser 41", Browser, [&](IUnknown* o) { return CallEntry(o, 41, path.Get(), BSTR(nullptr), BSTR(nullptr), value.Get()); }, L"LoadRequest(p, null, null, v)"},
    };
    for (const EntryCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const ComPtr<IUnknown> object = entry.make();
        ASSERT_TRUE(object);
        entry.call(object.Get());
        const auto journal = JournalOf(ControlOf(object.Get()).Get());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), CString(entry.journalLine));
    }
}

} // namespace
