// Channel commands: a running output's writer, encoder, schedule and picture
// changed without a restart, and a writer output's file and run state.
#include "app/CorvixMavrenProxy.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/OutputFilters.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/OutputGraphDocuments.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kState[] = L"state\\state";

// One command of the list: its own document, the output and the writer.
struct CommandCall {
    CCorvixMavrenDlg& dlg;
    COutputChannel& output;
    CKRXMLParser2& command;
    IFileWriterControl* writer;
    const CString& channel;
    CString reply;  // set by commands that answer the pages
};

CString Escaped(const wchar_t* text)
{
    CString escaped;
    EscapeJsString(escaped, text);
    return escaped;
}

HRESULT SendCmd(CommandCall& call)
{
    return call.writer->SendCmd(BStr(call.channel), BStr(outputdocs::ElementXml(call.command, L"invoke")));
}
HRESULT ReserveAsync(CommandCall& call)
{
    LONG result = 0;
    RETURN_IF_FAILED(call.writer->ReserveAsync(BStr(call.channel), &result));
    call.reply = FormatString(L"AppOnStreamEvent_RTMP_ReserveAsync('%s', '%s', '%d');", Escaped(call.output.name),
                              Escaped(call.channel), int(result));
    return S_OK;
}
HRESULT ExtraMeta(CommandCall& call) { return call.writer->ExtraMeta(BStr(outputdocs::ElementXml(call.command, L"meta"))); }
HRESULT PublishStream(CommandCall& call) { return call.writer->PublishStream(BStr(call.channel)); }
HRESULT SetStream(CommandCall& call)
{
    return call.writer->SetStream(BStr(call.channel), BStr(call.command.GetAttributeValue(L"config", L"")));
}
HRESULT EncodeRecoveryFrame(CommandCall& call) { return call.writer->EncodeRecoveryFrame(); }
HRESULT RecordingStat(CommandCall& call)
{
    LONGLONG video = 0, audio = 0, output = 0;
    RETURN_IF_FAILED(call.writer->GetRecordingStat(&video, &audio, &output));
    const CString stat =
        FormatString(L"VideoStreamBytes=%I64d,AudioStreamBytes=%I64d,OutputBytes=%I64d", video, audio, output);
    call.reply = FormatString(L"AppOnStreamEvent_RecordingStat('%s', '%s');", Escaped(call.output.name), Escaped(stat));
    return S_OK;
}
HRESULT TestBandwidth(CommandCall& call)
{
    const CString config = call.command.GetAttributeValue(L"config", L"");
    return call.writer->TestBandwidth(BStr(call.channel), LONG(wcstol(config, nullptr, 10)));
}
HRESULT GetStreamStat(CommandCall& call)
{
    BStr text;
    RETURN_IF_FAILED(call.writer->GetStreamStat(text.Put()));
    call.reply = FormatString(L"AppOnStreamEvent_RTMP_GetStreamStat('%s', '%s');", Escaped(call.output.name),
                              Escaped(text.Get() ? text.Get() : L""));
    return S_OK;
}
HRESULT CancelRecording(CommandCall& call) { return call.writer->CancelRecording(); }
HRESULT EncodeVideoReconfigure(CommandCall& call)
{
    const CString config = call.command.GetAttributeValue(L"config", L"");
    if (!call.output.encoderContext) {
        RETURN_HR_IF_NULL(E_NOINTERFACE, call.writer);
        return call.writer->EncodeReconfigure(BStr(config));
    }
    CKRXMLParser2 description;
    RETURN_IF_FAILED(description.LoadXml(call.output.configuration));
    const int bitrate = _wtoi(description.GetAttributeValue(L"configuration\\video\\bitrate", L"400000"));
    const int keyRate = _wtoi(description.GetAttributeValue(L"configuration\\video\\keyfrrate", L"4"));
    const CString options = outputdocs::ContextOptions(bitrate, keyRate, config);
    ComPtr<IEncoderContext> context;
    if (SUCCEEDED(call.output.encoderContext.As(context))) context->Reconfigure(BStr(options));
    return S_OK;
}
HRESULT StreamSchedule(CommandCall& call) { return call.dlg.ApplyStreamSchedule(call.output, call.command); }
HRESULT SwitchSource(CommandCall& call) { return call.dlg.SwitchOutputSource(call.output, call.command); }

struct Command {
    const wchar_t* name;
    bool needsWriter;
    HRESULT (*run)(CommandCall& call);
    bool switchesPicture = false;  // a failure leaves the output showing what it showed
};

const Command kCommands[] = {
    {L"RTMP_SendCmd", true, &SendCmd},
    {L"RTMP_ReserveAsync", true, &ReserveAsync},
    {L"RTMP_ExtraMeta", true, &ExtraMeta},
    {L"RTMP_PublishStream", true, &PublishStream},
    {L"RTMP_SetStream", true, &SetStream},
    {L"EncodeRecoveryFrame", true, &EncodeRecoveryFrame},
    {L"EncodeVideoReconfigure", false, &EncodeVideoReconfigure},  // the writer only without an encoder context
    {L"get_RecordingStat", true, &RecordingStat},
    {L"RTMP_TestBandwidth", true, &TestBandwidth},
    {L"RTMP_GetStreamStat", true, &GetStreamStat},
    {L"RTMP_CancelRecording", true, &CancelRecording},
    {L"StreamSchedule", false, &StreamSchedule},
    {L"SwitchSource", false, &SwitchSource, true},
};

const Command* FindCommand(const CString& name)
{
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

int32_t StateOf(const CString& text)
{
    return text == L"running" ? 1 : text == L"paused" ? 2 : 0;
}

// The automation client hears of the file an output leaves at once, not through
// the event queue (which would tell the pages too). It may call back into the
// studio while it is told: the output is looked up again afterwards, and none
// comes back when it was stopped or started anew meanwhile.
COutputChannel* TellNewFile(CCorvixMavrenDlg& dlg, std::map<CString, COutputChannel>& outputs, const CString& key,
                            const CString& file, int32_t flags)
{
    const auto before = outputs.find(key);
    if (before == outputs.end()) return nullptr;
    const CAutomationHold automation(dlg.m_appEvents.GetConsumer());
    if (!automation) return &before->second;
    const int32_t instance = before->second.instanceId;
    automation->Fire_OnNewFile(BStr(file), flags, 0, BStr(before->second.name));
    const auto after = outputs.find(key);
    return after != outputs.end() && after->second.instanceId == instance ? &after->second : nullptr;
}

} // namespace

HRESULT CCorvixMavrenDlg::ChangeOutput(const wchar_t* commandXml, int vcam, HRESULT* switchFailure)
{
    RETURN_HR_IF_NULL(E_POINTER, commandXml);
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(commandXml));
    const CString name = document.GetAttributeValue(L"name", L"");
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    // A client told of a file may let go of the studio: the outputs stay until
    // the command has returned.
    const CAutomationHold automation(m_appEvents.GetConsumer());
    ScopedLock lock(m_outputs.lock);
    auto& map = vcam ? m_outputs.vcams : m_outputs.streams;
    const auto found = map.find(name);
    RETURN_HR_IF(E_INVALIDARG, found == map.end());
    COutputChannel& output = found->second;
    RETURN_HR_IF_NULL(E_UNEXPECTED, output.graph);

    const UINT count = document.GetCount(L"cmd");
    if (count > 0) {
        ComPtr<IUnknown> node;
        ComPtr<IFileWriterControl> writer;
        if (SUCCEEDED(output.graph->GetNode(BStr(L"FileWriter"), node.Put())) && node) node.As(writer);
        for (UINT i = 0; i < count; ++i) {
            CString xml;
            RETURN_IF_FAILED(document.GetNodeXml(FormatString(L"cmd %u", i), TRUE, xml));
            CKRXMLParser2 command;
            RETURN_IF_FAILED(command.LoadXml(xml));
            const Command* row = FindCommand(command.GetAttributeValue(L"name", L""));
            if (!row) continue;
            RETURN_HR_IF(E_NOINTERFACE, row->needsWriter && !writer);
            const CString channel = command.GetAttributeValue(L"channel", L"");
            CommandCall call{*this, output, command, writer.Get(), channel, CString()};
            const HRESULT ran = row->run(call);
            if (FAILED(ran) && row->switchesPicture && switchFailure) *switchFailure = ran;
            RETURN_IF_FAILED(ran);
            if (!call.reply.IsEmpty() && m_appEventHandlers.HasEventHandlers(L""))
                m_appEventHandlers.FireEvent(call.reply, L"");
        }
    }
    if (output.type != L"file") return S_OK;
    return ApplyFileStep(map, name, document);
}

// Only a failed state read is returned; the steps after it report nothing.
HRESULT CCorvixMavrenDlg::ApplyFileStep(std::map<CString, COutputChannel>& outputs, const CString& name,
                                        CKRXMLParser2& document)
{
    COutputChannel* output = &outputs.at(name);
    CString file, runText;
    const bool hasFile = document.GetAttribute(L"file", file) == S_OK;
    const bool hasRun = document.GetAttribute(L"run", runText) == S_OK;
    BStr stateText;
    RETURN_IF_FAILED(output->graph->GetParameter(BStr(kState), stateText.Put()));
    const int32_t current = StateOf(stateText.Get() ? stateText.Get() : L"");
    const int32_t run = _wtoi(runText);
    const bool runChange = hasRun && run != current;
    const int32_t target = runChange ? run : current;
    if (hasFile && (file == output->currentFile || runChange)) {
        if (output->encoderGraph) output->encoderGraph->SetParameter(BStr(kState), BStr(L"paused"));
        output->graph->SetParameter(BStr(kState), BStr(L"stopped"));
        output = TellNewFile(*this, outputs, name, output->currentFile, file == output->currentFile ? 1 : 0);
        if (!output) return S_OK;
        output->currentFile = file;
        if (SUCCEEDED(SetOutputTargetFile(*output))) SetOutputRunState(*output, target);
    } else if (hasFile) {
        const CString old = output->currentFile;
        output->currentFile = file;
        if (SUCCEEDED(SetOutputTargetFile(*output))) TellNewFile(*this, outputs, name, old, 0);
    } else if (runChange) {
        SetOutputRunState(*output, target);
    }
    return S_OK;
}

HRESULT CCorvixMavrenDlg::SetOutputTargetFile(COutputChannel& output)
{
    CString target, type;
    RETURN_IF_FAILED(ResolveOutputTarget(output, target, type));
    return output.graph->SetParameter(BStr(L"target\\file"), BStr(target));
}

HRESULT CCorvixMavrenDlg::ApplyStreamSchedule(COutputChannel& output, CKRXMLParser2& command)
{
    const int32_t enable = _wtoi(command.GetAttributeValue(L"enable", L"0"));
    const uint64_t now = m_timers.clock.Now();
    if (output.streamSchedule && enable == 0 &&
        (now - output.startTick) * 10000 < uint64_t(output.scheduledDuration))
        return S_OK;  // held: an enabled schedule stays on for its hold time
    const CString text = FormatString(L"<configuration enable=\"%d\" />", enable);
    bool found = false;
    for (const wchar_t* effect : {L"CorvixStreamScheduleVideo", L"CorvixStreamScheduleAudio"}) {
        ComPtr<IUnknown> node;
        ComPtr<IEffectConfiguration> configuration;
        if (FAILED(output.graph->GetNode(BStr(outputdocs::EffectNode(effect)), node.Put())) || !node ||
            FAILED(node.As(configuration)))
            continue;
        configuration->SetConfiguration(BStr(text));
        found = true;
    }
    output.streamSchedule = enable;
    output.startTick = now;
    if (!found || output.type != L"replay") return S_OK;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        bool changed = false;
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item->m_source.Get();
            if (!source || source->m_type != kSourceOutputVideo || source->m_item != output.name) continue;
            source->m_replayVisible = enable == 0 ? 1 : 0;
            item->UpdateRenderObject();
            changed = true;
        }
        if (changed) scene.NotifySceneChanged();
        return true;
    });
    return S_OK;
}

HRESULT CCorvixMavrenDlg::SwitchOutputSource(COutputChannel& output, CKRXMLParser2& command)
{
    RETURN_HR_IF(E_UNEXPECTED, !output.outputView || output.outputView->noise);
    CCorvixStreamingOutputSet settings = *output.outputView.Get();
    const CString type = command.GetAttributeValue(L"sourcetype", L"");
    const CString id = command.GetAttributeValue(L"sourceid", L"");
    if (type == L"videoitem" || type == L"videoitemsource" || type == L"scene") {
        settings.kind = type == L"videoitem" ? CCorvixStreamingOutputSet::kItem
                        : type == L"scene"   ? CCorvixStreamingOutputSet::kScene
                                             : CCorvixStreamingOutputSet::kItemSource;
        settings.name = id;
        SceneKey key;
        if (type == L"scene") RETURN_IF_FAILED(ParseCallerSceneId(id, key));
    } else {
        const long view = type == L"view" ? wcstol(id, nullptr, 10) : 0;
        RETURN_HR_IF(E_INVALIDARG, view < 0);
        settings.kind = CCorvixStreamingOutputSet::kEngineObject;
        settings.name = FormatString(L"workspace_wm-%u", unsigned(view));
    }
    settings.aspectMode = command.GetAttributeValue(L"configuration\\video\\aspectmode", L"smart");
    settings.padColor =
        uint32_t(_wcstoi64(command.GetAttributeValue(L"configuration\\video\\pad\\color", L"4278190080"), nullptr, 10));
    LONG* insets[] = {&settings.pad.left, &settings.pad.top, &settings.pad.right, &settings.pad.bottom};
    const wchar_t* names[] = {L"left", L"top", L"right", L"bottom"};
    for (int i = 0; i < 4; ++i) {
        const long value = wcstol(command.GetAttributeValue(CString(L"configuration\\video\\pad\\") + names[i], L"0"),
                                  nullptr, 10);
        *insets[i] = value < 0 ? 0 : value;
    }
    CUsePtr view;
    RETURN_IF_FAILED(GetOrCreateOutputView(&view, settings));
    IUnknown* engineObject = view->m_sceneObject.Get();
    // The node every output and encoder graph is built around for its picture.
    const BStr videoNode(L"Splitter:Source");
    bool rebindOthers = false;
    if (output.encode) {
        ComPtr<IRenderEngineObject> encode;
        RETURN_IF_FAILED(output.encode.As(encode));
        RETURN_IF_FAILED(encode->SetParameter(BStr(L"data\\value"), BStr(view->m_sceneObjectId)));
    } else if (output.encoderGraph) {
        RETURN_IF_FAILED(output.encoderGraph->BindNode(videoNode, engineObject));
    } else {
        RETURN_IF_FAILED(output.graph->BindNode(videoNode, engineObject));
        output.sourceObject = engineObject;
        rebindOthers = true;
    }
    output.outputView = view;
    if (output.contextShareId.IsEmpty()) return S_OK;
    // Only the outputs that share this one's encoder follow its picture.
    ScopedLock lock(m_outputs.lock);
    for (auto* map : {&m_outputs.streams, &m_outputs.vcams})
        for (auto& [name, other] : *map) {
            if (&other == &output || other.contextShareId != output.contextShareId) continue;
            other.sourceObject = output.sourceObject;
            other.outputView = view;
            if (rebindOthers && other.graph) other.graph->BindNode(videoNode, engineObject);
        }
    return S_OK;
}
