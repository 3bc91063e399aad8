#include "sources/AudioGraphDocuments.h"

#include "core/StringHelpers.h"

namespace {

using Attributes = std::vector<std::pair<CString, CString>>;

CString EscapeAttribute(const CString& value)
{
    CString escaped;
    for (int i = 0; i < value.GetLength(); ++i) {
        switch (const wchar_t c = value[i]) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void WriteElement(CString& out, const DocElement& element, int depth)
{
    const CString indent(L'\t', depth);
    out += indent + L"<" + element.name;
    for (const auto& [name, value] : element.attributes) out += L" " + name + L"=\"" + EscapeAttribute(value) + L"\"";
    if (element.children.empty() && element.content.IsEmpty()) {
        out += L" />\n";
        return;
    }
    out += L">" + element.content;
    if (!element.children.empty()) {
        out += L"\n";
        for (const DocElement& child : element.children) WriteElement(out, child, depth + 1);
        out += indent;
    }
    out += L"</" + element.name + L">\n";
}

DocElement Params(Attributes attributes = {}) { return {L"params", std::move(attributes), {}, {}}; }
DocElement Effect(const CString& id, const CString& clsid) { return {L"effect", {{L"id", id}, {L"clsid", clsid}}, {}, {}}; }
DocElement EmptyVideoStream() { return {L"videostream", {{L"native", L"0"}}, {Params()}, {}}; }

// The live source of the meters and input graphs, with its format when given.
DocElement LiveSource(const AudioGraphSettings& settings, Attributes device)
{
    DocElement source{L"source", {{L"type", L"live"}}, {}, {}};
    source.attributes.insert(source.attributes.end(), device.begin(), device.end());
    if (settings.sampleRate != 0)
        source.attributes.emplace_back(L"audioformat", FormatString(L"%d/%d", int(settings.sampleRate), int(settings.channels)));
    return source;
}

DocElement LiveAudioStream(const AudioGraphSettings& settings, std::vector<DocElement> effects)
{
    effects.push_back(Params());
    return {L"audiostream", {{L"native", L"0"}, {L"capturelatency", FormatString(L"%d", settings.captureLatency)}},
            std::move(effects), {}};
}

DocElement GraphSplitterTarget() { return {L"target", {{L"type", L"graphsplitter"}}, {}, {}}; }

} // namespace

const ChainEffect kAudioEffectChain[4] = {
    {L"NoiseSuppression", L"{614C7FC4-6177-4F35-BACB-29B666D3E451}", &AudioGraphSettings::noiseSuppression},
    {L"KRAudioGain", L"{B1367E5A-7B46-44F8-B8DD-AEA973561E75}", nullptr},
    {L"KRAudioDSPSox", L"{A6ED2CE2-935B-4765-B45B-13318AFDFFF8}", &AudioGraphSettings::secondDsp},
    {L"KRAudioDSP", L"{61B5180C-CF9D-40C1-9E86-2FEA84879481}", nullptr},
};

CString WriteConfigureDocument(const CString& graphControl, const std::vector<DocElement>& children)
{
    CString out = L"<configure>\n";
    if (!graphControl.IsEmpty()) out += L"\t" + graphControl + L"\n";
    for (const DocElement& child : children) WriteElement(out, child, 1);
    return out + L"</configure>";
}

CString MetersGraphDocument(const AudioGraphSettings& settings)
{
    std::vector<DocElement> chain;
    for (const ChainEffect& effect : kAudioEffectChain)
        if (!effect.enabledWhen || settings.*effect.enabledWhen) chain.push_back(Effect(effect.id, effect.clsid));
    // The chain processes the microphone; without one, the first input.
    const bool microphone = !settings.microphone.IsEmpty();
    std::vector<DocElement> effects{Effect(L"KRVolumeMeter", L"KRVolumeMeter")};
    if (microphone) effects.insert(effects.end(), chain.begin(), chain.end());
    for (int32_t n = 0; n < settings.inputCount; ++n) {
        effects.push_back(Effect(FormatString(L"KRFilterLoopbackMix%d", int(n)), L"KRFilterLoopbackMix"));
        if (n == 0 && !microphone) effects.insert(effects.end(), chain.begin(), chain.end());
    }
    const Attributes device = microphone ? Attributes{{L"audiodev", settings.microphone}} : Attributes{{L"audioclsid", L"empty"}};
    return WriteConfigureDocument(settings.graphControl,
                                  {LiveSource(settings, device), GraphSplitterTarget(), EmptyVideoStream(),
                                   LiveAudioStream(settings, std::move(effects)),
                                   {L"params", {}, {{L"event", {}, {}, {}}}, {}}});
}

CString InputGraphDocument(const AudioGraphSettings& settings)
{
    return WriteConfigureDocument(
        settings.graphControl,
        {LiveSource(settings, {{L"audioclsid", L"empty"}}), GraphSplitterTarget(), EmptyVideoStream(),
         LiveAudioStream(settings, {Effect(L"KRFilterLoopbackMix", L"KRFilterLoopbackMix")}),
         {L"params", {}, {{L"event", {{L"enable", L"0"}}, {}, {}}}, {}}});
}

CString SplitGraphDocument(const CString& graphControl, const CString& targetFile, HWND window)
{
    const CString handle = FormatString(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(window)));
    return WriteConfigureDocument(
        graphControl,
        {{L"source", {{L"type", L"graphsplitter"}}, {}, {}},
         {L"target", {{L"type", L"file"}, {L"filetype", L"KRSplitProc"}, {L"file", targetFile}}, {}, {}},
         EmptyVideoStream(),
         {L"audiostream", {{L"native", L"0"}}, {Params({{L"copysample", L"1"}})}, {}},
         {L"params", {}, {{L"event", {{L"enable", L"0"}, {L"window", handle}, {L"message", L"1046"}}, {}, {}}}, {}}});
}

CString MonitorGraphDocument(const CString& monitorTarget)
{
    return WriteConfigureDocument(
        CString(),
        {{L"source", {{L"type", L"graphsplitter"}}, {}, {}},
         {L"target", {{L"type", L"render"}, {L"video", L"0"}, {L"audio", L"1"}}, {}, monitorTarget},
         {L"params", {}, {{L"event", {}, {}, {}}}, {}},
         EmptyVideoStream(),
         {L"audiostream", {{L"native", L"1"}, {L"capturelatency", L"50"}}, {Params({{L"enable", L"0"}})}, {}}});
}
