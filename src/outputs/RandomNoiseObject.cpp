#include "outputs/RandomNoiseObject.h"

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemShaderPasses.h"

CString NoiseRegistersText(const CCorvixMavrenDlg& dlg)
{
    CString registers;
    AppendRegister(registers, 0, dlg.m_noiseSeeds);
    RemoveFinalBar(registers);
    return registers;
}

void BuildRandomNoiseObjectXml(const CCorvixMavrenDlg& dlg, CString& text, const wchar_t* viewId)
{
    text.Format(L"\t<object id=\"obj-randomnoise-%s\" pos=\"9\" color=\"4294967295\" minfilter=\"1\" "
                L"magfilter=\"1\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n"
                L"\t\t<pixshader text=\"{shader_randomnoise}\" regs=\"%s\" />\r\n\t</object>",
                viewId, NoiseRegistersText(dlg));
}
