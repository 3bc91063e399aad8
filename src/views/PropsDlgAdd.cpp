// The panel's adders that ask the user first: a media file, a live-stream
// address and a screen region, each added to the view's current scene.
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/FailureWords.h"
#include "scenes/ObjectXmlText.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "views/PropsDlg.h"
#include "views/SelectUrlDlg.h"

CString CPropsDlg::LiveStreamSource(const CString& url, const wchar_t* programFolder)
{
    const int plus = url.Find(L'+', 1);
    if (StringStartsWith(url, L"rtmp://") && plus > 0) {
        // The handler movie plays the stream; server and stream are attribute
        // values of its configuration, so a quote in the address stays data.
        CString text = FormatString(L"%s\\RTMPHandler.swf*<config><params width=\"320\" height=\"240\" rtmp=\"",
                                    programFolder ? programFolder : L"");
        AppendAttributeText(text, url.Left(plus));
        text += L"\" stream=\"";
        AppendAttributeText(text, url.Mid(plus + 1));
        text += L"\" /></config>";
        return text;
    }
    if (StringStartsWith(url, L"dsrtmp://")) return url.Mid(2);
    return url;
}

HRESULT CPropsDlg::AddMediaFile(const ItemAddParams& options, const wchar_t* path, CString* chosen)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return E_UNEXPECTED;
    CString file;
    if (path) {
        file = path;
    } else {
        CModelessGuard modeless(owner);
        const HWND dialogOwner = CCorvixMavrenDlg::GetViewTarget(owner, m_view.m_index, nullptr);
        if (!CCorvixMavrenDlg::s_menuPrompts.pickFile(dialogOwner, false, L"avi", L"media files|*.*||", file))
            return S_FALSE;
    }
    if (chosen) *chosen = file;
    const HRESULT hr = m_view.m_video.AddSourceToScene(options, file, nullptr, kSourceMediaFile);
    owner->OnPresentationModified();
    return hr;
}

HRESULT CPropsDlg::AddLiveStream(const ItemAddParams& options, const wchar_t* url, CString* chosen)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return E_UNEXPECTED;
    CString typed, address;
    if (url) {
        typed = address = url;
    } else {
        CSelectUrlDlg dialog(CCorvixMavrenDlg::GetViewTarget(owner, m_view.m_index, nullptr));
        dialog.m_owner = owner;
        dialog.m_historyText = owner->m_settings.m_historyUrl;
        INT_PTR result = IDCANCEL;
        {
            CModelessGuard modeless(owner);
            result = dialog.DoModal();
        }
        if (result != IDOK) return S_FALSE;
        owner->m_settings.m_historyUrl = dialog.m_historyText;
        typed = dialog.m_url;
        address = LiveStreamSource(dialog.m_url, CCorvixMavrenDlg::GetProgramFolder());
    }
    if (chosen) *chosen = typed;
    const HRESULT hr = m_view.m_video.AddSourceToScene(options, address, address, kSourceMediaFile);
    owner->OnPresentationModified();
    owner->SaveSettings();  // nothing while settings saving is off
    return hr;
}

void CPropsDlg::AddMediaFileForUser(const ItemAddParams& options)
{
    CString file;
    HRESULT hr = AddMediaFile(options, nullptr, &file);
    CCorvixMavrenDlg* owner = FAILED(hr) ? Owner() : nullptr;
    if (!owner) return;
    // Over the window the file was picked in: a second view's own window.
    owner->TellUserFailure(L"The media file " + file + L" could not be added", WhyFileNotAdded(file, hr), nullptr,
                           CCorvixMavrenDlg::GetViewTarget(owner, m_view.m_index, nullptr));
}

void CPropsDlg::AddLiveStreamForUser(const ItemAddParams& options)
{
    CString address;
    const HRESULT hr = AddLiveStream(options, nullptr, &address);
    if (CCorvixMavrenDlg* owner = FAILED(hr) ? Owner() : nullptr)
        owner->TellUserFailure(L"The address " + address + L" could not be added", hr, nullptr,
                               CCorvixMavrenDlg::GetViewTarget(owner, m_view.m_index, nullptr));
}

void CPropsDlg::PickScreenRegion(const ItemAddParams& options, CVideoPlaceConfig* scene)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    // A scene the caller chose is held across the picker, as it may be deleted
    // meanwhile; without one the region goes to the scene the view shows once
    // the picker answers, which a client or a page may have switched.
    const ComPtr<CVideoPlaceConfig> chosen(scene);
    CCorvixMavrenDlg::MenuPrompts::ScreenRegion region;
    {
        CModelessGuard modeless(owner);
        const HWND dialogOwner = CCorvixMavrenDlg::GetViewTarget(owner, m_view.m_index, nullptr);
        if (!CCorvixMavrenDlg::s_menuPrompts.pickScreenRegion(dialogOwner, region)) return;
    }
    const ComPtr<CVideoPlaceConfig> target(chosen ? chosen.Get() : CurrentScene());
    if (target)
        target->AddScreenRegionItem(options, region.window, region.rect, region.client, region.monitor, nullptr);
    owner->OnPresentationModified();
}
