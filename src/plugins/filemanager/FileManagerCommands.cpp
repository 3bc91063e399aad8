#include "plugins/filemanager/FileManagerCommands.h"

#include <cwchar>

#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/String.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/RegistryCommands.h"

namespace {

constexpr wchar_t kPrefix[] = L"corvix.FileManager";  // 18 units: the dot after it is not compared
constexpr size_t kPrefixLength = ARRAYSIZE(kPrefix) - 1;
constexpr wchar_t kVerbPrefix[] = L"corvix.FileManager.";

CString ResultText(HRESULT result) { return FormatString(L"result:%u", unsigned(result)); }

struct VerbCall {
    ICorvixScriptDllContext* context;
    BSTR* arguments;
    UINT count;
};

// How many arguments a verb takes; the positions it reads must hold texts.
struct CountRule {
    enum Kind { kAny, kExactly, kAtLeast } kind;
    UINT count;

    bool Accepts(const VerbCall& call) const
    {
        if (kind == kAny) return true;
        if (kind == kExactly ? call.count != count : call.count < count) return false;
        if (count && !call.arguments) return false;
        for (UINT i = 0; i < count; ++i)
            if (!call.arguments[i]) return false;
        return true;
    }
};

struct VerbRow {
    const wchar_t* verb;
    CountRule rule;
    HRESULT wrongCount;  // the answer to a call that breaks the rule
    CString (*handler)(const VerbCall& call);
};

// ---- registry verbs -----------------------------------------------------------------------------

CString CreateKey(const VerbCall& call) { return ResultText(RegistryCreateKey(call.arguments[0])); }

// Pages may not write the settings that choose the plug-in's root and allow-lists:
// the root setting's name as cached, and as the host names it now (the next Start reads that).
bool IsProtectedSetting(const RegistryValueLocation& location)
{
    FileManagerPlugin& plugin = FileManagerPlugin::Instance();
    CString cachedRoot, hostedRoot;
    plugin.GetSetting(kSettingRootKey, cachedRoot, false);
    if (FAILED(plugin.ReadHostAppSetting(kSettingRootKey, hostedRoot))) hostedRoot = cachedRoot;
    return IsPluginKeyValue(location,
                            {kSettingRootKey, kSettingExtensions, kSettingApplications, cachedRoot, hostedRoot});
}

CString SetValue(const VerbCall& call)
{
    RegistryValueLocation location;
    if (ResolveRegistryValuePath(CString(call.arguments[0]), RegistryScope::kPage, location) &&
        IsProtectedSetting(location))
        return ResultText(E_ACCESSDENIED);
    return ResultText(RegistrySetValue(call.arguments[0], call.arguments[1], RegistryScope::kPage));
}

CString GetValue(const VerbCall& call)
{
    BStr text;
    const HRESULT result = RegistryGetValue(call.arguments[0], text.Put(), RegistryScope::kPage);
    return FAILED(result) ? ResultText(result) : text.ToString();
}

const VerbRow kVerbs[] = {
    {L"CreateKey", {CountRule::kExactly, 1}, DISP_E_BADPARAMCOUNT, &CreateKey},
    {L"SetValue", {CountRule::kExactly, 2}, DISP_E_BADPARAMCOUNT, &SetValue},
    {L"GetValue", {CountRule::kExactly, 1}, DISP_E_BADPARAMCOUNT, &GetValue},
};

CString Answer(const wchar_t* name, const VerbCall& call)
{
    for (const VerbRow& row : kVerbs) {
        if (CString(kVerbPrefix) + row.verb != name) continue;
        if (!row.rule.Accepts(call)) return ResultText(row.wrongCount);
        return row.handler(call);
    }
    return ResultText(DISP_E_MEMBERNOTFOUND);
}

} // namespace

int FileManagerInit() { return 1; }

int FileManagerInit2(ICorvixScriptDllPropertyBag* bag)
{
    if (bag) FileManagerPlugin::Instance().StoreBag(bag);
    return 1;
}

int FileManagerCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments, UINT count, BSTR* reply)
{
    if (!name || !reply || wcsncmp(name, kPrefix, kPrefixLength) != 0) return 0;
    CString answer;
    const HRESULT result = ComBoundary([&] {
        answer = Answer(name, VerbCall{context, arguments, count});
        return S_OK;
    });
    if (FAILED(result)) answer = ResultText(result);
    *reply = ::SysAllocStringLen(answer.GetString(), UINT(answer.GetLength()));
    return 1;
}

void FileManagerDestroy() { FileManagerPlugin::DeleteInstance(); }
