// The audio inputs mixed into the programme, as pages replace them.
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

bool SameIds(const CKRAudioInputMixDevices& a, const CKRAudioInputMixDevices& b)
{
    if (a.m_devices.size() != b.m_devices.size()) return false;
    for (size_t i = 0; i < a.m_devices.size(); ++i)
        if (a.m_devices[i].m_id != b.m_devices[i].m_id) return false;
    return true;
}

} // namespace

HRESULT CCorvixMavrenDlg::UpdateAudioInputMixDevices(const wchar_t* xml, bool fullAccess)
{
    CKRAudioInputMixDevices devices;
    bool read = false;
    CXMLSerializeContext context(1, 0);
    if (xml && context.Load(xml, false)) {
        CXMLSerializeContext root = context.Child(L"devices");
        read = root.GetNode() && root.ExchangeObject(devices);
    }
    if (!read) {
        if (!fullAccess) return E_INVALIDARG;
        // The one "default" input takes the microphone's stored level and switch.
        CKRAudioInputMixDev device;
        device.m_level = m_settings.m_micVolume / 100.0;
        device.m_enable = m_settings.m_captureMic;
        devices.m_devices.assign(1, device);
    }
    if (!fullAccess && !SameIds(devices, m_audio.inputs)) return E_INVALIDARG;
    m_audio.inputs = std::move(devices);
    const int32_t count = int32_t(m_audio.inputs.m_devices.size());
    if (count <= m_audio.inputCount && m_audio.meters) return BuildAudioMixDevices();
    m_audio.inputCount = count;
    return FreeAudioResources();
}
