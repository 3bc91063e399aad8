#include "mainwindow/Settings.h"

#include <algorithm>
#include <cwchar>
#include <span>

#include "core/KRRegParser.h"
#include "core/Log.h"
#include "core/RandomSecret.h"
#include "core/StringEncryptor.h"
#include "interfaces/RenderEngine.h"

namespace {

const SettingRow<CSettings> kSettingRows[] = {
    {L"rwidth", &CSettings::m_renderWidth, 400, nullptr, 80},
    {L"rheight", &CSettings::m_renderHeight, 300, nullptr, 60},
    {L"cwidth", &CSettings::m_customWidth, 400, nullptr, 80},
    {L"cheight", &CSettings::m_customHeight, 300, nullptr, 60},
    {L"frametime", &CSettings::m_frameTime, 400000, nullptr, 100000},
    {L"cframetime", &CSettings::m_customFrameTime, 400000, nullptr, 100000},
    {L"EnableDevOut", &CSettings::m_enableDevOut, 1, nullptr, 0},
    {L"HighlightSources", &CSettings::m_highlightSources, 1, nullptr, 0},
    {L"InteractSkype", &CSettings::m_interactSkype, 0, nullptr, 0},
    {L"SkypeChatSenders", &CSettings::m_skypeChatSenders, 0, L"", 0},
    {L"HistoryURL", &CSettings::m_historyUrl, 0, L"", 0},
    {L"Placements", &CSettings::m_placements, 0, L"", 0},
    {L"Transition", &CSettings::m_transition, 0, L"fade", 0},
    {L"MicVolume", &CSettings::m_micVolume, 100, nullptr, 0},
    {L"CaptureMic", &CSettings::m_captureMic, 1, nullptr, 0},
    {L"SpkVolume", &CSettings::m_speakerVolume, 100, nullptr, 0},
    {L"CaptureSpk", &CSettings::m_captureSpeaker, 1, nullptr, 0},
    {L"ShowEmptySceneHint", &CSettings::m_showEmptySceneHint, 1, nullptr, 0},
    {kDllGrantTextValue, &CSettings::m_dllGrantText, 0, L"", 0},
    {L"PageKeySalt", &CSettings::m_pageKeySalt, 0, kDefaultPageKeySalt, 0},
    {L"DialogKeySalt", &CSettings::m_dialogKeySalt, 0, kDefaultDialogKeySalt, 0},
    {L"CryptPassPhrase", &CSettings::m_cryptPassPhrase, 0, CStringEncryptor::kDefaultPassPhrase, 0},
};

const SettingRow<CSettingsScrCap> kScrCapRows[] = {
    {L"CapLayered", &CSettingsScrCap::m_capLayered, 0, nullptr, 0},
    {L"ShowMouse", &CSettingsScrCap::m_showMouse, 1, nullptr, 0},
    {L"ShowMouseClicks", &CSettingsScrCap::m_showMouseClicks, 1, nullptr, 0},
};

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

template <class Record> void ApplyDefaults(std::span<const SettingRow<Record>> rows, Record& record)
{
    for (const SettingRow<Record>& row : rows) {
        std::visit(Overloaded{[&](CString Record::*text) { record.*text = row.textDefault; },
                              [&](auto Record::*number) {
                                  using Number = std::remove_reference_t<decltype(record.*number)>;
                                  record.*number = Number(row.numberDefault);
                              }},
                   row.member);
    }
}

// Reads into or writes from a value of the store's own type and keeps the member's.
template <class Stored, class Member, class Write, class Read>
HRESULT ExchangeNumber(Member& member, int write, Write writeValue, Read readValue)
{
    Stored value = Stored(member);
    if (write) return writeValue(value);
    const HRESULT hr = readValue(value);
    member = Member(value);
    return hr;
}

template <class Record> HRESULT ExchangeRow(const SettingRow<Record>& row, Record& record, CKRRegParser& store, int write)
{
    const wchar_t* name = row.name;
    return std::visit(
        Overloaded{[&](uint32_t Record::*size) {
                       return ExchangeNumber<DWORD>(
                           record.*size, write, [&](DWORD value) { return store.WriteDWORD(name, value); },
                           [&](DWORD& value) { return store.ReadDWORD(name, value, value); });
                   },
                   [&](int64_t Record::*time) {
                       return ExchangeNumber<INT64>(
                           record.*time, write, [&](INT64 value) { return store.WriteInt64(name, value); },
                           [&](INT64& value) { return store.ReadInt64(name, value, value); });
                   },
                   [&](int32_t Record::*number) {
                       return ExchangeNumber<int>(
                           record.*number, write, [&](int value) { return store.WriteInt(name, value); },
                           [&](int& value) { return store.ReadInt(name, value, value); });
                   },
                   [&](CString Record::*text) {
                       if (write) return store.WriteString(name, record.*text);
                       const CString current = record.*text;
                       return store.ReadString(name, record.*text, current);
                   }},
        row.member);
}

template <class Record>
HRESULT ExchangeRows(std::span<const SettingRow<Record>> rows, Record& record, CKRRegParser& store, int write,
                     const wchar_t* skipped = nullptr)
{
    HRESULT first = S_OK;
    for (const SettingRow<Record>& row : rows) {
        if (skipped && wcscmp(row.name, skipped) == 0) continue;
        const HRESULT hr = ExchangeRow(row, record, store, write);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

} // namespace

CSettingsScrCap::CSettingsScrCap() { ApplyDefaults<CSettingsScrCap>(kScrCapRows, *this); }

HRESULT CSettingsScrCap::Exchange(CKRRegParser& store, int write)
{
    return ExchangeRows<CSettingsScrCap>(kScrCapRows, *this, store, write);
}

CSettings::CSettings() { ApplyDefaults<CSettings>(kSettingRows, *this); }

HRESULT CSettings::Exchange(CKRRegParser& store, int write)
{
    return ExchangeRows<CSettings>(kSettingRows, *this, store, write);
}

HRESULT CSettings::SaveAllBut(CKRRegParser& store, const wchar_t* skipped)
{
    return ExchangeRows<CSettings>(kSettingRows, *this, store, 1, skipped);
}

void CSettings::ClampLoadedValues()
{
    for (const SettingRow<CSettings>& row : kSettingRows) {
        if (row.minimum == 0) continue;
        std::visit(Overloaded{[&](uint32_t CSettings::*size) {
                                  this->*size = std::clamp(this->*size, uint32_t(row.minimum),
                                                           kRenderEngineLargestSide);
                              },
                              [&](int64_t CSettings::*time) {
                                  if (this->*time < row.minimum) this->*time = row.minimum;
                              },
                              [](auto) {}},
                   row.member);
    }
}

uint32_t CSettings::ClampedSize(uint32_t CSettings::*member, int32_t value)
{
    for (const SettingRow<CSettings>& row : kSettingRows) {
        const auto* size = std::get_if<uint32_t CSettings::*>(&row.member);
        if (size && *size == member && value < row.minimum) return uint32_t(row.minimum);
    }
    return std::min(uint32_t(value), kRenderEngineLargestSide);
}

void CSettings::SetGsUniqueId(const wchar_t* text)
{
    ScopedLock lock(m_lock);
    m_gsUniqueId = text;
}

CString CSettings::GetGsUniqueId()
{
    ScopedLock lock(m_lock);
    return m_gsUniqueId;
}

bool CSettings::MakeOwnDllGrantText()
{
    if (!m_dllGrantText.IsEmpty() && m_dllGrantText != kFormerDllGrantText) return false;
    CString made;
    if (!MakeRandomHexText(made, 32)) {
        LogPrintf(L"CSettings: no random grant text could be made (%u)", unsigned(GetLastError()));
        return false;
    }
    m_dllGrantText = made;
    return true;
}
