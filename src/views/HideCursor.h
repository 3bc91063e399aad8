// CHideCursor: a one-pixel, almost transparent top-most window under which the
// mouse cursor is not drawn: it sets no cursor when the system asks for one.
#pragma once

#include "platform/Dialog.h"

class CHideCursor : public CDialog {
public:
    static constexpr UINT kTemplateId = 203;

    CHideCursor() : CDialog(kTemplateId) {}

protected:
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

private:
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
};
