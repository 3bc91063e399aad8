// One item property set that a page watches: the value parsed and stored, the
// item's transform, the old and new values read back and the change event's text
// escaped and formatted. Baseline: the text work alone, one EscapeJsString and
// one "%.9e" formatting of the same four values.
#include <cstdio>

#include "BenchHarness.h"
#include "core/StringHelpers.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/VideoItem.h"

namespace {

constexpr int kCalls = 20000;

// A subscribed page host whose page is not loaded: the event is built, and its
// delivery (the page's own work) is left out.
class CPagelessSubscriber final : public CUnknown, public IEventSubscriber {
public:
    CPagelessSubscriber() : CUnknown(L"bench subscriber", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    void LockPage() override {}
    void UnlockPage() override {}
    ICefBrowser* GetPage() override { return nullptr; }
    BOOL IsClosed() override { return FALSE; }
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ComPtr<CVideoItem> item;
        if (FAILED(CreateVideoItem(item))) return 1;
        ComPtr<CPagelessSubscriber> page(new CPagelessSubscriber);
        item->AddEventHandler(page, nullptr, L"");

        const wchar_t* values[] = {L"0.1,0.2,0.6,0.7", L"0.15,0.25,0.65,0.75"};
        int failures = 0;
        const double set = BestSeconds([&] {
            for (int i = 0; i < kCalls; ++i)
                failures += FAILED(item->PropertySet(L"prop:pos", values[i & 1], 20));
        });
        const float rect[4] = {0.15f, 0.25f, 0.65f, 0.75f};
        const double text = BestSeconds([&] {
            CString formatted, escaped;
            for (int i = 0; i < kCalls; ++i) {
                formatted.Format(L"%.9e,%.9e,%.9e,%.9e", double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3]));
                EscapeJsString(escaped, formatted);
            }
        });
        if (failures) std::printf("%d sets failed\n", failures);
        ReportFigure("item_property_set_watched", set / kCalls * 1e6, "us", set / text);
    }
    CoUninitialize();
    return 0;
}
