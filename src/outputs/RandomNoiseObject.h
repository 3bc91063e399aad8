// The object text of a noise picture: a full-frame object whose shader draws
// random noise from the main window's four noise values.
#pragma once

#include "platform/String.h"

class CCorvixMavrenDlg;

void BuildRandomNoiseObjectXml(const CCorvixMavrenDlg& dlg, CString& text, const wchar_t* viewId);
