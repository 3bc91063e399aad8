#include "scenes/PageEvents.h"


namespace {

// Item events and the studio's named events are told by their name; a row with
// no name is the function's other events.
constexpr PageEventRow kPageEvents[] = {
    // The application event queue's statements.
    {L"AppOnShowSettings", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnLiveStreamSelected", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnBandwidthUsage", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnRTMPCmdRecv", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnFlashConfig", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnItemAdded", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnItemRemoved", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnNewFile", nullptr, page_data::kUserPaths, false},  // the recording's file
    {L"AppOnSoundInputAbort", nullptr, page_data::kNothingWithheld, false},
    // A notice names kept values, keys and folders: below full access it is told in words.
    {L"AppOnEvent", L"studio:notice", page_data::kUserPaths, true},
    {L"AppOnEvent", nullptr, page_data::kNothingWithheld, false},
    // The main window's own.
    {L"AppOnSourceSizeChanged", nullptr, page_data::kNothingWithheld, false},
    {L"OnMetersInit", nullptr, page_data::kNothingWithheld, false},
    {L"OnMetersUpdate", nullptr, page_data::kNothingWithheld, false},
    {L"OnMetersUpdate2", nullptr, page_data::kNothingWithheld, false},
    {L"OnVCamActivate", nullptr, page_data::kNothingWithheld, false},
    {L"OnOverlayShow", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnStreamEvent_RTMP_ReserveAsync", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnStreamEvent_RecordingStat", nullptr, page_data::kNothingWithheld, false},
    {L"AppOnStreamEvent_RTMP_GetStreamStat", nullptr, page_data::kNothingWithheld, false},
    // The hook listener's: every key and the pointer anywhere on the desktop.
    {L"AppOnKeyPress", nullptr, page_data::kOthersInput, false},
    {L"OnInputHookEvent", nullptr, page_data::kOthersInput, false},
    {L"OnInputHookReset", nullptr, page_data::kNothingWithheld, false},
    // A view's sources list: the scene's document, as its scene row gives it.
    {L"SourcesListUpdate", nullptr, page_data::kBlackListed, true},
    {L"SourcesListHighlight", nullptr, page_data::kNothingWithheld, false},
    {L"SourcesListSelect", nullptr, page_data::kNothingWithheld, false},
    // A dialog's device changes: the device's path to full access only.
    {L"OnDeviceChange", nullptr, page_data::kUserPaths, true},
    // Item events.
    {L"OnEvent", L"itemdestroyed", page_data::kNothingWithheld, false},
    {L"OnEvent", L"itemremovedfromscene", page_data::kNothingWithheld, false},
    // A value may be a path or a capture's setting: below full access the values are left out.
    {L"OnEvent", L"itempropchange", page_data::kUserPaths | page_data::kOutsidePixels, true},
};

// The function a statement calls: the word before its first '('.
CString StatementFunction(const CString& statement)
{
    const int open = statement.Find(L'(');
    if (open <= 0) return CString();
    CString function = statement.Left(open);
    function.Trim();
    return function;
}

// The first argument when it is a quoted text.
CString StatementFirstName(const CString& statement)
{
    const int open = statement.Find(L'(');
    if (open < 0 || open + 1 >= statement.GetLength()) return CString();
    const wchar_t quote = statement[open + 1];
    if (quote != L'\'' && quote != L'"') return CString();
    const int close = statement.Find(quote, open + 2);
    return close < 0 ? CString() : statement.Mid(open + 2, close - open - 2);
}

} // namespace

std::span<const PageEventRow> PageEventRows() { return kPageEvents; }

const PageEventRow* FindPageEvent(const CString& statement)
{
    const CString function = StatementFunction(statement);
    if (function.IsEmpty()) return nullptr;
    const CString name = StatementFirstName(statement);
    const PageEventRow* any = nullptr;
    for (const PageEventRow& row : kPageEvents) {
        if (function != row.function) continue;
        if (!row.name) {
            if (!any) any = &row;
        } else if (name == row.name) {
            return &row;
        }
    }
    return any;
}

CString StatementForPage(const CString& statement, UINT level, bool madeForLevel)
{
    if (level >= page_data::kFullAccess) return statement;
    const PageEventRow* row = FindPageEvent(statement);
    if (!row) return CString();
    if (row->carries == page_data::kNothingWithheld) return statement;
    return row->textPerLevel && madeForLevel ? statement : CString();
}
