// Where an output's writer sends or writes, and which kind of target that is.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

constexpr wchar_t kNoMaster[] = L"rtmp://nomaster";

// The codec settings after the target: one backslash, then each part that is
// set behind one more.
void AppendCodecSuffix(const CChannelDescription& description, CString& target)
{
    if (description.videoCodec.IsEmpty() && description.audioCodec.IsEmpty() && description.extraConfig.IsEmpty())
        return;
    target += L'\\';
    if (!description.videoCodec.IsEmpty()) target = FormatString(L"%s\\vid:%s", target, description.videoCodec);
    if (!description.audioCodec.IsEmpty()) target = FormatString(L"%s\\aud:%s", target, description.audioCodec);
    if (!description.extraConfig.IsEmpty()) target = FormatString(L"%s\\%s", target, description.extraConfig);
}

} // namespace

HRESULT CCorvixMavrenDlg::ResolveOutputTarget(const COutputChannel& output, CString& target, CString& type)
{
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(output.configuration));
    CChannelDescription description;
    // Only texts are read here: no output size applies.
    RETURN_IF_FAILED(description.Read(document, L"", SIZE{1, 1}));
    const CString& fileType = description.fileType;
    const CString& file = output.currentFile;

    if (!fileType.IsEmpty() && fileType != L"flv") {
        if (fileType == L"replay") {
            type = L"replay";
            return S_OK;
        }
        RETURN_HR_IF(E_INVALIDARG, file.IsEmpty());
        target = file;
        if (fileType == L"renderdev" || fileType == L"renderclsid" || fileType == L"asf") {
            type = fileType;
            return S_OK;
        }
        type = FormatString(L"unk\\%s", fileType);
    } else {
        CString url = description.rtmpUrl;
        if (url.IsEmpty() || description.streamName.IsEmpty()) {
            if (url != kNoMaster) url.Empty();
        } else {
            url = FormatString(L"%s+%s", url, description.streamName);
        }
        type = L"flash\\rtmp";
        if (!url.IsEmpty()) {
            target = file.IsEmpty() ? url : FormatString(L"%s+%s", url, file);
        } else {
            RETURN_HR_IF(E_INVALIDARG, file.IsEmpty());
            target = file;
            type = L"flash\\flv";
        }
    }
    AppendCodecSuffix(description, target);
    return S_OK;
}
