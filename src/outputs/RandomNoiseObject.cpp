#include "outputs/RandomNoiseObject.h"

#include "mainwindow/CorvixMavrenDlg.h"

void BuildRandomNoiseObjectXml(const CCorvixMavrenDlg& dlg, CString& text, const wchar_t* viewId)
{
    const float* values = dlg.m_noiseSeeds;
    const CString registers = FormatString(L"0,%.9e,%.9e,%.9e,%.9e", double(values[0]), double(values[1]),
                                           double(values[2]), double(values[3]));
    text.Format(L"\t<object id=\"obj-randomnoise-%s\" pos=\"9\" color=\"4294967295\" minfilter=\"1\" "
                L"magfilter=\"1\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n"
                L"\t\t<pixshader text=\"{shader_randomnoise}\" regs=\"%s\" />\r\n\t</object>",
                viewId, registers);
}
