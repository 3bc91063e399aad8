// A view's workspace of 640 x 360 client pixels over a 1920 x 1080 output, with
// items placed on 1/64 steps, driven by real mouse messages.
#pragma once

#include <cmath>

#include "CreatedMainDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

struct Rect4 {
    float l, t, r, b;
};

class WorkspaceMouse : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        dlg->m_settings.m_renderWidth = 1920;
        dlg->m_settings.m_renderHeight = 1080;
        dlg->m_pages.snapEnable = 0;
        ::SetWindowPos(Window(), nullptr, 0, 0, 640, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        ::GetClientRect(Window(), &client);
        ASSERT_EQ(client.right, 640);
        ASSERT_EQ(client.bottom, 360);
        ASSERT_TRUE(Scene());
        SetKeys({});
    }
    void TearDown() override
    {
        SetKeys({});
        CreatedMainDlg::TearDown();
    }
    CVideoDlg& Video() { return View(0).m_video; }
    HWND Window() { return Video().m_hWnd; }
    CVideoPlaceConfig* Scene() { return View(0).m_currentScene.Get(); }
    // An item of the view's scene (or of a group's) at the rectangle, its aspect
    // free; a group's source shows a scene of its own.
    ComPtr<CVideoItem> AddItem(Rect4 rect, CVideoPlaceConfig* into = nullptr, bool group = false)
    {
        CVideoPlaceConfig* scene = into ? into : Scene();
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(scene);
        item->m_keepAr = 0;
        if (group) item->GetSource()->m_type = kSourceNestedScene;
        const float placed[4] = {rect.l, rect.t, rect.r, rect.b};
        std::copy(placed, placed + 4, item->GetPresetPos());
        scene->m_items.push_back(item);
        item->UpdateTransform();
        return item;
    }
    static Rect4 Pos(CVideoItem& item)
    {
        const float* pos = item.GetPresetPos();
        return {pos[0], pos[1], pos[2], pos[3]};
    }
    // Only these keys are down.
    static void SetKeys(std::initializer_list<int> keys)
    {
        BYTE state[256] = {};
        for (int key : keys) state[key] = 0x80;
        ::SetKeyboardState(state);
    }
    LRESULT Send(UINT message, UINT flags, int x, int y)
    {
        return ::SendMessageW(Window(), message, flags, MAKELPARAM(x, y));
    }
    void Hover(int x, int y, UINT flags = 0) { Send(WM_MOUSEMOVE, flags, x, y); }
    // Hover, press and move by each offset from the press point in turn.
    void Press(int x, int y, UINT flags = 0)
    {
        Hover(x, y, flags);
        Send(WM_LBUTTONDOWN, flags | MK_LBUTTON, x, y);
        m_pressed = {x, y};
    }
    void DragBy(int dx, int dy, UINT flags = 0) { Send(WM_MOUSEMOVE, flags | MK_LBUTTON, m_pressed.x + dx, m_pressed.y + dy); }
    void Release(int dx = 0, int dy = 0, UINT flags = 0) { Send(WM_LBUTTONUP, flags, m_pressed.x + dx, m_pressed.y + dy); }
    void Click(int x, int y, UINT flags = 0)
    {
        Press(x, y, flags);
        Release(0, 0, flags);
    }
    std::vector<CVideoItem*> Selection()
    {
        std::vector<CVideoItem*> items;
        for (const ComPtr<CVideoItem>& item : View(0).m_selection) items.push_back(item.Get());
        return items;
    }

    POINT m_pressed{};
};

#define EXPECT_RECT(actual, L, T, R, B)                                                                                \
    do {                                                                                                               \
        const Rect4 got = (actual);                                                                                    \
        EXPECT_NEAR(got.l, L, 1e-5f);                                                                                  \
        EXPECT_NEAR(got.t, T, 1e-5f);                                                                                  \
        EXPECT_NEAR(got.r, R, 1e-5f);                                                                                  \
        EXPECT_NEAR(got.b, B, 1e-5f);                                                                                  \
    } while (0)
