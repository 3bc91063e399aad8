// The script plug-in group of the control surface: the named script contexts
// with their pages, DLL lists, parameters, properties and grants, the default
// contexts' lists and options, a property pushed into every page, the
// presentation's own properties and remembered cameras, and the clipboard text.
#include <cwchar>
#include <vector>

#include "app/GlobalScriptContext.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "model/KnownCaptureDevices.h"
#include "model/SourceGrantXml.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;
using Context = ComPtr<CGlobalScriptContext>;

constexpr HRESULT kNoEntry = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// ---- Named contexts ----

// The context the name's argument (as the caller spelled it) names; E_INVALIDARG
// for an empty name or, unless 'create', a context that does not exist.
HRESULT NamedContext(Dlg& dlg, const PropertyRequest& request, bool create, Context& context)
{
    const CString name = SpelledArgument(request);
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    return FAILED(dlg.GetScriptDllContext(context, name, create)) || !context ? E_INVALIDARG : S_OK;
}

HRESULT NothingMore(Dlg&, CGlobalScriptContext&) { return S_OK; }

// One text of a named context: a get needs the context, a set makes it and
// then runs 'After'.
template <CString (CGlobalScriptContext::*Read)(), void (CGlobalScriptContext::*Write)(const wchar_t*),
          HRESULT (*After)(Dlg&, CGlobalScriptContext&) = &NothingMore>
struct ContextText {
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest& request)
    {
        Context context;
        RETURN_IF_FAILED(NamedContext(dlg, request, false, context));
        value = (context.Get()->*Read)();
        return S_OK;
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest& request)
    {
        Context context;
        RETURN_IF_FAILED(NamedContext(dlg, request, true, context));
        (context.Get()->*Write)(value);
        return After(dlg, *context);
    }
};

HRESULT StartContextPage(Dlg& dlg, CGlobalScriptContext& context) { return dlg.StartScriptContextPage(&context); }
HRESULT LoadContextDlls(Dlg&, CGlobalScriptContext& context) { return context.LoadScriptDlls(); }

using ContextScript = ContextText<&CGlobalScriptContext::GetPageText, &CGlobalScriptContext::SetPageText, &StartContextPage>;
using ContextDlls = ContextText<&CGlobalScriptContext::GetDllList, &CGlobalScriptContext::SetDllList, &LoadContextDlls>;
using ContextGrant = ContextText<&CGlobalScriptContext::GetGrant, &CGlobalScriptContext::SetGrant>;

// An empty script removes the context.
HRESULT SetContextScript(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    if (!value.IsEmpty()) return ContextScript::Set(dlg, value, request);
    const CString name = SpelledArgument(request);
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    dlg.RemoveScriptDllContext(name);
    return S_OK;
}

HRESULT GetContextWindow(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    Context context;
    RETURN_IF_FAILED(NamedContext(dlg, request, false, context));
    property_text::FormatInt64(value, int64_t(reinterpret_cast<INT_PTR>(context->m_page.m_hWnd)));
    return S_OK;
}

HRESULT GetContextGranted(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    Context context;
    RETURN_IF_FAILED(NamedContext(dlg, request, false, context));
    const HRESULT checked = CheckScriptDllGrant(*context);
    RETURN_IF_FAILED(checked);
    property_text::FormatFlag(value, checked == S_OK);
    return S_OK;
}

HRESULT SetContextGranted(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    Context context;
    RETURN_IF_FAILED(NamedContext(dlg, request, false, context));
    CString grant;
    if (property_text::ParseInt(value)) RETURN_IF_FAILED(MakeScriptDllGrant(*context, grant));
    context->SetGrant(grant);
    return S_OK;
}

// ---- Parameters and options under the contexts' lock ----

HRESULT GetContextParams(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    const CString key = SpelledArgument(request);
    ScopedLock hold(dlg.m_plugins.contextsLock);
    const auto found = key.IsEmpty() ? dlg.m_plugins.contextParams.end() : dlg.m_plugins.contextParams.find(key);
    RETURN_HR_IF(E_INVALIDARG, found == dlg.m_plugins.contextParams.end());
    value = found->second;
    return S_OK;
}

HRESULT SetContextParams(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    const CString key = SpelledArgument(request);
    RETURN_HR_IF(E_INVALIDARG, key.IsEmpty());
    ScopedLock hold(dlg.m_plugins.contextsLock);
    if (value.IsEmpty()) dlg.m_plugins.contextParams.erase(key);
    else dlg.m_plugins.contextParams[key] = value;
    return S_OK;
}

// A field of the plug-in record read and written under the contexts' lock.
template <class Kind, auto Member> struct LockedPluginField {
    using Field = PropertyRecordField<Dlg, &Dlg::m_plugins, Kind, Member>;
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest& request)
    {
        ScopedLock hold(dlg.m_plugins.contextsLock);
        return Field::Get(dlg, value, request);
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest& request)
    {
        ScopedLock hold(dlg.m_plugins.contextsLock);
        return Field::Set(dlg, value, request);
    }
    static constexpr MainDlgPropertyRow Row(const wchar_t* name)
    {
        return MainDlgPropertyRow{name, &Get, &Set}.Takes(Kind::kKind);
    }
};

// The DLL list of a default context, which start-up creates.
template <auto Which> struct DefaultContextDlls {
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        CGlobalScriptContext* context = (dlg.m_plugins.*Which).Get();
        RETURN_HR_IF_NULL(E_UNEXPECTED, context);
        value = context->GetDllList();
        return S_OK;
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        ComPtr<CGlobalScriptContext> context;
        // Found as every road finds a list: it loads with the window's signature and folder settings.
        RETURN_HR_IF(E_UNEXPECTED, FAILED(dlg.GetScriptDllContext(context, nullptr, false,
                                                                  Which == &MainDlgPlugins::internalContext)));
        context->SetDllList(value);
        return context->LoadScriptDlls();
    }
};

// ---- Properties of the pages ----

// "Set<name>('<value>');" for a name that is a plain function name, the value
// escaped for a single-quoted string. E_INVALIDARG for any other name.
HRESULT MakeSetterScript(CString& script, const wchar_t* name, const wchar_t* value)
{
    RETURN_HR_IF(E_INVALIDARG, !IsSafeFunctionName(name));
    CString escaped;
    RETURN_IF_FAILED(EscapeJsString(escaped, value));
    script.Format(L"Set%s('%s');", name, escaped.GetString());
    return S_OK;
}

// "<context>:<property>[:...]": the first two pieces, both not empty, else
// E_INVALIDARG; what follows a further ':' names nothing.
HRESULT SplitContextProperty(const PropertyRequest& request, CString& context, CString& property)
{
    std::vector<CString> pieces;
    SplitToVector(pieces, SpelledArgument(request), L':');
    RETURN_HR_IF(E_INVALIDARG, pieces.size() < 2 || pieces[0].IsEmpty() || pieces[1].IsEmpty());
    context = pieces[0];
    property = pieces[1];
    return S_OK;
}

HRESULT GetContextProperty(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString name, property;
    RETURN_IF_FAILED(SplitContextProperty(request, name, property));
    Context context;
    RETURN_HR_IF(E_INVALIDARG, FAILED(dlg.GetScriptDllContext(context, name, false)) || !context);
    ScopedLock hold(context->m_lock);
    const auto found = context->m_properties.find(property);
    RETURN_HR_IF(kNoEntry, found == context->m_properties.end());
    value = found->second;
    return S_OK;
}

HRESULT SetContextProperty(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString name, property, script;
    RETURN_IF_FAILED(SplitContextProperty(request, name, property));
    RETURN_IF_FAILED(MakeSetterScript(script, property, value));
    Context context;
    RETURN_HR_IF(E_INVALIDARG, FAILED(dlg.GetScriptDllContext(context, name, false)) || !context);
    return context->m_page.ExecuteScriptBstr(BStr(script));
}

// Into every named context's page, then into every item's page or movie.
HRESULT SetGlobalProperty(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    const CString name = SpelledArgument(request);
    CString script;
    RETURN_IF_FAILED(MakeSetterScript(script, name, value));
    dlg.RunScriptInScriptContexts(script);
    std::vector<ComPtr<CVideoSource>> sources;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            if (item->GetSource()) sources.emplace_back(item->GetSource());
        return true;
    });
    for (const ComPtr<CVideoSource>& source : sources) {
        CString text(value);
        source->CallContentGetSet(text, false, name);
    }
    return S_OK;
}

// ---- The presentation's data ----

// "<group>:<key>" with a group of one character or more.
HRESULT SplitGroupKey(const PropertyRequest& request, CString& group, CString& key)
{
    const CString argument = SpelledArgument(request);
    const int colon = argument.Find(L':');
    if (colon < 1)
        return RefuseValue(request, L"the name needs a group and a key after it, each after a ':': "
                                    L"\"presproperty:<group>:<key>\", as \"presproperty:mypage:title\"");
    group = argument.Left(colon);
    key = argument.Mid(colon + 1);
    return S_OK;
}

HRESULT GetPresentationProperty(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString group, key;
    RETURN_IF_FAILED(SplitGroupKey(request, group, key));
    value.Empty();
    const auto& groups = dlg.m_scenes.m_scriptProperties;
    if (const auto found = groups.find(group); found != groups.end())
        if (const auto text = found->second.m_properties.find(key); text != found->second.m_properties.end())
            value = text->second;
    return S_OK;
}

HRESULT SetPresentationProperty(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString group, key;
    RETURN_IF_FAILED(SplitGroupKey(request, group, key));
    auto& groups = dlg.m_scenes.m_scriptProperties;
    dlg.NoteShowChange(ShowChange::OfShowValues());
    if (!value.IsEmpty()) {
        groups[group].m_properties[key] = value;
        return S_OK;
    }
    const auto found = groups.find(group);
    if (found == groups.end()) return S_OK;
    found->second.m_properties.erase(key);
    if (found->second.m_properties.empty()) groups.erase(found);
    return S_OK;
}

// The engine object id of the device moniker the lower-case name carries.
HRESULT CameraId(const PropertyRequest& request, CString& id)
{
    const CString moniker(wcschr(request.name, L':') + 1);
    RETURN_HR_IF(E_INVALIDARG, moniker.IsEmpty());
    MakeSourceObjectId(id, ClassifySourcePath(kSourceDevice, moniker), moniker);
    return S_OK;
}

HRESULT GetPresentationCamera(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString id;
    RETURN_IF_FAILED(CameraId(request, id));
    auto& cameras = dlg.m_scenes.m_global.m_cameras;
    const auto found = cameras.find(id);
    RETURN_HR_IF(E_INVALIDARG, found == cameras.end());
    return WriteRecordXml(found->second, L"camera", value);
}

// The capture format of the value's "camera" goes into the remembered entry;
// a value that does not parse changes nothing more.
HRESULT SetPresentationCamera(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString id;
    RETURN_IF_FAILED(CameraId(request, id));
    CVideoPlaceGlobalCam& entry = dlg.m_scenes.m_global.m_cameras[id];
    if (entry.m_id.IsEmpty()) entry.m_id = id;
    dlg.NoteShowChange(ShowChange::OfShowValues());
    CVideoPlaceGlobalCam read;
    if (!LoadRecordXml(read, value, false, L"camera")) return S_OK;
    entry.m_width = read.m_width;
    entry.m_height = read.m_height;
    entry.m_frameTime = read.m_frameTime;
    entry.m_videoSubtype = read.m_videoSubtype;
    entry.m_videoInterlaceFlags = read.m_videoInterlaceFlags;
    return S_OK;
}

// The views copy items at full access: below it the copies come without their grants.
HRESULT GetClipboard(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    dlg.GetPasteTextOrPlain(value);
    if (request.level < kDllGrantLevel) value = WithoutDllGrants(value);
    return S_OK;
}

const Row kScriptRows[] = {
    {L"globalscript:", &ContextScript::Get, &SetContextScript},
    {L"globalscriptparams:", &GetContextParams, &SetContextParams},
    {L"globalscriptdll:", &ContextDlls::Get, &ContextDlls::Set},
    {L"globalscriptdll", &DefaultContextDlls<&MainDlgPlugins::publicContext>::Get,
     &DefaultContextDlls<&MainDlgPlugins::publicContext>::Set},
    {L"globalscriptdllex", &DefaultContextDlls<&MainDlgPlugins::internalContext>::Get,
     &DefaultContextDlls<&MainDlgPlugins::internalContext>::Set},
    LockedPluginField<PlainText, &MainDlgPlugins::dllBaseFolder>::Row(L"globalscriptdllpath"),
    {L"globalscriptprop:", &GetContextProperty, &SetContextProperty},
    LockedPluginField<FlagText, &MainDlgPlugins::dllAllowUnsigned>::Row(L"globalscriptdllallownotsigned"),
    {L"globalscriptwnd:", &GetContextWindow, nullptr},
    {L"globalscriptdllgrant:", &ContextGrant::Get, &ContextGrant::Set},
    Row{L"globalscriptdlldogrant:", &GetContextGranted, &SetContextGranted}.Takes(value_kind::Flag()),
    {L"globalprop:", nullptr, &SetGlobalProperty},
    PropertyRecordField<Dlg, &Dlg::m_plugins, IntText, &MainDlgPlugins::grantAll>::Row(L"dllgrantall"),
    Row{L"presproperty:", &GetPresentationProperty, &SetPresentationProperty}.Takes(
        value_kind::Text().Argument(L"*group*`:`*key*").Empty(L"removes the key (and the group, once it has none)")),
    Row{L"prescam:", &GetPresentationCamera, &SetPresentationCamera}.Takes(value_kind::Text().Argument(L"*device*")),
    {L"app:clipboard", &GetClipboard, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> ScriptPropertyRows() { return kScriptRows; }
