// Saves a show of <items> scenes under <path>, again and again, its "generation"
// alternating between 1 and 2, until it is ended; sets the event <ready> once
// the first save is complete.
//   SaveLoopHelper.exe <path> <ready> <items>
#include <windows.h>

#include <objbase.h>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) return 1;
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
    const int items = _wtoi(argv[3]);
    CKRXMLParser2 shows[2];
    for (int generation = 1; generation <= 2; ++generation) {
        CString text = FormatString(L"<configuration generation=\"%d\">", generation);
        for (int n = 0; n < items; ++n) text += FormatString(L"<placement name=\"Scene %d\"/>", n + 1);
        text += L"</configuration>";
        if (FAILED(shows[generation - 1].LoadXml(text))) return 3;
    }
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    for (unsigned n = 0;; ++n) {
        if (FAILED(shows[n % 2].Parser().Save(argv[1]))) return 4;
        if (n == 0 && ready) SetEvent(ready);
    }
}
