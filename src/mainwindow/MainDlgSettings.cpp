// The main window's settings: saving them, the effect lists read at construction
// whose transition list the stored transition is chosen from.
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"

HRESULT CCorvixMavrenDlg::SaveSettings()
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::SaveSettings")) return RPC_E_WRONG_THREAD;
    if (m_flags & kFlagNoRegistry) return S_OK;
    // The stored show goes with the settings when it changed; many scenes to
    // make (a load, the first text after start) are left to the idle moment.
    if (MakeSceneElementsForASave()) BuildPresentationXmlIfChanged();
    const HRESULT saved = m_settings.SaveAllBut(m_registry, kShowValue);
    if (FAILED(saved)) ++m_failedSettingsSaves;
    // The show goes as after any change: the key's writer joins and writes it,
    // so a save made on every step of a slider costs what changed, not the show.
    SendShowToKey();
    return saved;
}

void CCorvixMavrenDlg::LoadEffectFiles(const CString& folder)
{
    // The whole text of each file is the catalogue's configuration text, as the
    // "transition", "edgeeffect" and "effects" properties read and replace it.
    const struct {
        const wchar_t* file;
        CKREffectTransitionList& list;
        CString& text;
    } files[] = {{L"transitions.re3", m_transitions, m_options.transitionXml},
                 {L"edgeeffects.re3", m_edgeEffects, m_options.edgeEffectXml},
                 {L"effects.re3", m_effects, m_options.effectsXml}};
    for (size_t index = 0; index < std::size(files); ++index) {
        CString path;
        path.Format(L"%s\\CorvixMavren\\%s", folder, files[index].file);
        CXMLSerializeContext context(1, 0);
        if (!context.Load(path, true)) continue;
        files[index].text = context.GetDocumentXml();
        CXMLSerializeContext configuration = context.Child(L"configuration");
        const bool read = configuration.ExchangeObject(files[index].list);
        if (read && &files[index].list == &m_transitions) SetTransition(m_settings.m_transition);
    }
}
