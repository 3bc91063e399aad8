// The object text of a noise picture: a full-frame object whose shader draws
// random noise from the main window's four noise values.
#pragma once

#include "platform/String.h"

class CCorvixMavrenDlg;

// The noise shader's registers: register 0 with the main window's four noise values.
CString NoiseRegistersText(const CCorvixMavrenDlg& dlg);
void BuildRandomNoiseObjectXml(const CCorvixMavrenDlg& dlg, CString& text, const wchar_t* viewId);
