// A replay output's picture as a source: whether the replay runs and which sound
// device it plays to, both kept by the output that the source's path names.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/SourcePropertyRows.h"

namespace source_replay_rows {

using Source = CVideoSource;
using Row = PropertyRow<Source>;

const wchar_t kStreamScheduleCommand[] =
    L"<configuration name=\"\">\r\n  <cmd name=\"StreamSchedule\" enable=\"\" />\r\n</configuration>";
const wchar_t kSoundDevicePath[] = L"configuration\\audio\\sounddev";  // below the description's root

// The main window's outputs lock, held while a record of its outputs is read or
// changed (other threads read the replay's objects under it); none without a window.
CriticalSection* OutputsLock(Source& source) { return source.m_owner ? &source.m_owner->m_outputs.lock : nullptr; }

// The replay output the source shows; null when there is none or it is another
// kind. The caller holds the OutputsLock while it uses the record.
CCorvixMavrenDlg::Output* FindOutput(Source& source, bool& isReplay)
{
    isReplay = false;
    if (!source.m_owner) return nullptr;
    const auto found = source.m_owner->m_outputs.streams.find(source.m_item);
    if (found == source.m_owner->m_outputs.streams.end()) return nullptr;
    isReplay = found->second.type == L"replay";
    return &found->second;
}

HRESULT GetReplayActive(Source& source, CString& value, const PropertyRequest&)
{
    ScopedLockIf lock(OutputsLock(source));
    bool isReplay = false;
    const CCorvixMavrenDlg::Output* output = FindOutput(source, isReplay);
    if (!output) value = L"-1";
    else if (!isReplay) value = L"-2";
    else property_text::FormatFlag(value, output->streamSchedule == 0);
    return S_OK;
}

// A running replay has its stream schedule off.
HRESULT SetReplayActive(Source& source, CString& value, const PropertyRequest&)
{
    if (!source.m_owner) return E_UNEXPECTED;
    CKRXMLParser command;
    RETURN_IF_FAILED(command.Load(kStreamScheduleCommand, FALSE));
    RETURN_IF_FAILED(command.SetAttribute(L"name", source.m_item));
    CString enable;
    enable.Format(L"%d", property_text::ParseInt(value) == 0 ? 1 : 0);
    RETURN_IF_FAILED(command.SetAttribute(L"cmd\\enable", enable));
    BStr xml;
    RETURN_IF_FAILED(command.GetXml(xml.Put()));
    return source.m_owner->ChangeOutput(xml.Get(), 0);
}

HRESULT GetReplaySoundDevice(Source& source, CString& value, const PropertyRequest&)
{
    ScopedLockIf lock(OutputsLock(source));
    bool isReplay = false;
    const CCorvixMavrenDlg::Output* output = FindOutput(source, isReplay);
    CKRXMLParser configuration;
    BStr device;
    if (!output || !isReplay || FAILED(configuration.Load(output->configuration, FALSE)) ||
        FAILED(configuration.GetAttribute(kSoundDevicePath, device.Put(), L"0")))
        value = L"-1";
    else
        value = device.Get() ? device.Get() : L"0";
    return S_OK;
}

// Every replay source of the output plays to the device, the output's graph is
// rebuilt for it, and the rebuilt replay is set inactive until it is started.
HRESULT SetReplaySoundDevice(Source& source, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenDlg* owner = source.m_owner;
    if (!owner) return E_UNEXPECTED;
    for (const ComPtr<CVideoSource>& replay : owner->FindReplaySources(source.m_item)) {
        CString device = value;
        replay->PropertyCall(L"prop:sounddev", device, 0, request.level);
    }
    ScopedLock lock(owner->m_outputs.lock);  // the rebuild changes the record
    bool isReplay = false;
    CCorvixMavrenDlg::Output* output = FindOutput(source, isReplay);
    if (!output || !isReplay) return kPropertyNotFound;
    CKRXMLParser2 configuration;
    RETURN_IF_FAILED(configuration.LoadXml(output->configuration));
    RETURN_IF_FAILED(configuration.SetAttribute(kSoundDevicePath, value));
    RETURN_IF_FAILED(configuration.GetXml(output->configuration));
    // The graph is rebuilt on the output's encoder part as it is.
    output->graph.Reset();
    output->replayObject.Reset();
    output->extraAudioTracks.clear();
    output->writerCallback.Reset();
    RETURN_IF_FAILED(owner->BuildOutputGraph(*output, configuration));
    CString restart(L"0");
    source.DispatchSourceProperty(L"prop:ReplayActive", restart, 0, request.level);
    owner->SyncReplaySources(source.m_item);
    return S_OK;
}

const Row kRows[] = {
    Row{L"ReplayActive", &GetReplayActive, &SetReplayActive}.Takes(value_kind::Flag()),
    Row{L"ReplaySounddev", &GetReplaySoundDevice, &SetReplaySoundDevice}.Takes(value_kind::Number()),
};

} // namespace source_replay_rows

SourceRows SourceReplayRows() { return source_replay_rows::kRows; }
