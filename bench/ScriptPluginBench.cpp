// A call offered to a list of four plug-ins of which the last answers, against
// calling the four plug-ins' call exports directly in the same order.
#include <windows.h>

#include "BenchHarness.h"
#include "app/GlobalScriptContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"

namespace {

constexpr int kCalls = 20000;
const wchar_t* const kPlugins[] = {L"TestScriptPluginA.dll", L"TestScriptPluginB.dll", L"TestScriptPluginOldInit.dll",
                                   L"TestScriptPluginZed.dll"};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ComPtr<CGlobalScriptContext> list;
    CGlobalScriptContext::CreateInstance(list);
    list->SetLoadSettings(1, CCorvixMavrenDlg::GetProgramFolder());
    CString names;
    for (const wchar_t* plugin : kPlugins) names += CString(plugin) + L",";
    list->SetDllList(names);
    list->LoadScriptDlls();

    const BStr name(L"Zed.name");
    CorvixScriptPluginCallFn calls[4] = {};
    for (int index = 0; index < 4; ++index)
        calls[index] = reinterpret_cast<CorvixScriptPluginCallFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(kPlugins[index]), kCorvixScriptPluginCall)));
    for (const auto call : calls)
        if (!call) return 1;

    const double direct = BestSeconds([&] {
        for (int n = 0; n < kCalls; ++n) {
            BStr reply;
            for (const auto call : calls)
                if (call(nullptr, name.Get(), nullptr, 0, reply.Put())) break;
        }
    });
    const double listed = BestSeconds([&] {
        for (int n = 0; n < kCalls; ++n) {
            BStr reply;
            list->CallPlugins(nullptr, name.Get(), nullptr, 0, reply.Put());
        }
    });
    ReportFigure("plugin_call_list_of_four_last_answers", listed / kCalls * 1e9, "ns",
                 listed / direct);
    list.Reset();
    CoUninitialize();
    return 0;
}
