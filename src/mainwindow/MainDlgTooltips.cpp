// CCorvixMavrenDlg: the panels' tooltips, labels and settings from the "tooltips"
// text.
//
// The text: any root with sections of "ctrl" elements, each with "id", "text" and
// "label" attributes. "props" and "controls" name controls of every view's
// properties panel and video dialog (tooltip and window text); "settings" is a
// key -> label map. Other sections, such as "menu_add", configure nothing.
#include <cwchar>

#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"

namespace {

// The label maps the text fills.
struct TooltipLabels {
    std::map<CString, CString> settings;
};

// One section: either a control target of every view or one label map.
struct TooltipSection {
    const wchar_t* name;
    PanelControlTarget* (*target)(CCorvixMavrenView&);
    std::map<CString, CString> TooltipLabels::*labels;
};

PanelControlTarget* PropsTarget(CCorvixMavrenView& view) { return &view.m_props.m_controlTarget; }
PanelControlTarget* VideoTarget(CCorvixMavrenView& view) { return &view.m_video.m_controlTarget; }

// In ascending order of their names, the order they are applied in.
const TooltipSection kSections[] = {
    {L"controls", &VideoTarget, nullptr},
    {L"props", &PropsTarget, nullptr},
    {L"settings", nullptr, &TooltipLabels::settings},
};

// The attribute of the n-th "ctrl"; false when it is missing.
bool CtrlAttribute(CKRXMLParser2& section, UINT n, const wchar_t* name, CString& value)
{
    CString path;
    path.Format(L"ctrl %u\\%s", n, name);
    value.Empty();
    return section.GetAttribute(path, value) == S_OK;
}

void ApplyToControls(CKRXMLParser2& section, UINT count, PanelControlTarget& target)
{
    for (UINT n = 0; n < count; ++n) {
        CString key, text, label;
        CtrlAttribute(section, n, L"id", key);
        const auto found = target.controls.find(_wtoi(key));
        if (found == target.controls.end()) continue;
        const PanelControlTarget::Control& control = found->second;
        if (CtrlAttribute(section, n, L"text", text) && target.toolTipWindow)
            control.toolTip->SetToolTip(target.toolTipWindow, text);
        if (CtrlAttribute(section, n, L"label", label) && control.window->m_hWnd)
            ::SetWindowTextW(control.window->m_hWnd, label);
    }
}

void ApplyToLabels(CKRXMLParser2& section, UINT count, std::map<CString, CString>& labels)
{
    for (UINT n = 0; n < count; ++n) {
        CString key, label;
        CtrlAttribute(section, n, L"id", key);
        if (CtrlAttribute(section, n, L"label", label)) labels[key] = label;
    }
}

HRESULT GetTooltips(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    value = dlg.m_tooltipsXml;
    return S_OK;
}

HRESULT SetTooltips(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_tooltipsXml = value;
    dlg.ApplyTooltipsXml();
    return S_OK;
}

const MainDlgPropertyRow kPanelRows[] = {
    {L"tooltips", &GetTooltips, &SetTooltips},
};

} // namespace

std::span<const MainDlgPropertyRow> PanelPropertyRows() { return kPanelRows; }

void CCorvixMavrenDlg::ApplyTooltipsXml()
{
    if (!m_hWnd) return;
    std::vector<CCorvixMavrenView*> views;
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view) views.push_back(view.Get());

    // Every control loses its tooltip first: what the new text does not name has none.
    for (const TooltipSection& section : kSections) {
        if (!section.target) continue;
        for (CCorvixMavrenView* view : views) {
            const PanelControlTarget& target = *section.target(*view);
            if (!target.toolTipWindow) continue;
            for (const auto& [id, control] : target.controls) control.toolTip->SetToolTip(target.toolTipWindow, nullptr);
        }
    }

    CKRXMLParser2 xml;
    if (xml.LoadXml(m_tooltipsXml) != S_OK) return;
    TooltipLabels labels;
    for (const TooltipSection& section : kSections) {
        CString sectionXml;
        xml.GetNodeXml(section.name, TRUE, sectionXml, L"");
        CKRXMLParser2 sectionDocument;
        const UINT count = sectionXml.IsEmpty() || sectionDocument.LoadXml(sectionXml) != S_OK
                               ? 0
                               : sectionDocument.GetCount(L"ctrl");
        if (section.target) {
            for (CCorvixMavrenView* view : views) ApplyToControls(sectionDocument, count, *section.target(*view));
        } else {
            ApplyToLabels(sectionDocument, count, labels.*section.labels);
        }
    }
    m_panelSettings = std::move(labels.settings);
    m_resPath = m_panelSettings[L"respath"];
}
