// The random-noise effect of a view: a backbuffer of the view's workspace drawn
// full frame through the noise shader, with a fresh random register each frame.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "outputs/RandomNoiseObject.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/ObjectXmlText.h"
#include "views/VideoDlg.h"

namespace {

constexpr wchar_t kNoiseObject[] =
    L"<object id=\"obj-randomnoise-%u\" pos=\"9\" color=\"4294967295\" minfilter=\"1\" magfilter=\"1\">\r\n"
    L"\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n</object>";

} // namespace

HRESULT CVideoDlg::CreateNoiseObject()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    const unsigned index = unsigned(m_view.m_index);
    ComPtr<IRenderEngineObject> created;
    HRESULT made = E_UNEXPECTED;
    if (engine)
        made = engine->CreateObject(BStr(MakeWorkspaceBackbufferXml(L"randomnoise", index)), nullptr, created.Put());
    if (SUCCEEDED(made) && !created) made = E_UNEXPECTED;
    {
        ScopedLock scene(owner->m_videoThread.m_sceneLock);
        m_objects.noise = SUCCEEDED(made) ? created : ComPtr<IRenderEngineObject>();
        if (!m_objects.noise) m_noiseXml.Empty();
    }
    if (SUCCEEDED(made)) UpdateNoiseShader();
    return SUCCEEDED(made) ? S_OK : made;
}

HRESULT CVideoDlg::StartNoise()
{
    if (IsNoiseRunning()) return S_FALSE;
    const HRESULT made = CreateNoiseObject();
    // Without the backbuffer the workspace is rebuilt without the effect, and
    // the caller learns that it is off.
    RebuildWorkspaceObjects();
    return made;
}

HRESULT CVideoDlg::StopNoise()
{
    if (CCorvixMavrenDlg* owner = m_view.m_owner) {
        ScopedLock scene(owner->m_videoThread.m_sceneLock);
        m_objects.noise.Reset();
        m_noiseXml.Empty();
    }
    RebuildWorkspaceObjects();
    return S_OK;
}

HRESULT CVideoDlg::UpdateNoiseShader()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(FormatString(kNoiseObject, unsigned(m_view.m_index))));
    // The composition thread calls in under the scene lock; the UI thread takes it here.
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    if (m_objects.noise) {
        RETURN_IF_FAILED(document.CreatePath(L"pixshader"));
        RETURN_IF_FAILED(document.SetAttribute(L"pixshader\\text", L"{shader_randomnoise}"));
        RETURN_IF_FAILED(document.SetAttribute(L"pixshader\\regs", NoiseRegistersText(*owner)));
    }
    CString xml;
    RETURN_IF_FAILED(document.GetXml(xml));
    m_noiseXml = xml;
    return S_OK;
}
