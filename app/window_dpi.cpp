#include "window_dpi.h"

#include <commctrl.h>

#include "app_state.h"
#include "main_window.h"
#include "toolbar.h"

/* The pane's font above 96 DPI: the fixed font's sizes, scaled, in a face that scales
   without steps, since the stock font is a bitmap font of one size. */
static const WCHAR kScaledPaneFace[] = L"Courier New";

typedef UINT(WINAPI *DpiForWindowFunction)(HWND);

/* GetDpiForWindow only exists from Windows 10 on; before, every screen has the
   system's DPI. */
UINT WindowDpi(HWND window)
{
    static DpiForWindowFunction dpi_for_window =
        (DpiForWindowFunction)(void *)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (window != NULL && dpi_for_window != NULL) {
        UINT dpi = dpi_for_window(window);
        if (dpi != 0)
            return dpi;
    }
    HDC screen = GetDC(NULL);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    return dpi > 0 ? (UINT)dpi : (UINT)BASE_DPI;
}

int ScaleToDpi(int pixels, UINT dpi)
{
    return MulDiv(pixels, (int)dpi, BASE_DPI);
}

/* base scaled from the DPI it was made for to dpi, with face if given; NULL where
   nothing needs scaling, and base serves. */
static HFONT ScaledFont(HFONT base, UINT made_for, UINT dpi, const WCHAR *face)
{
    if (dpi == made_for)
        return NULL;
    LOGFONTW font;
    if (GetObjectW(base, sizeof font, &font) != sizeof font)
        return NULL;
    font.lfHeight = MulDiv(font.lfHeight, (int)dpi, (int)made_for);
    font.lfWidth = MulDiv(font.lfWidth, (int)dpi, (int)made_for);
    if (face != NULL) {
        lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
        font.lfOutPrecision = OUT_TT_PRECIS;
        font.lfQuality = CLEARTYPE_QUALITY;
    }
    return CreateFontIndirectW(&font);
}

static void ReplaceFont(HWND control, HFONT *kept, HFONT font, HFONT base)
{
    SendMessageW(control, WM_SETFONT, (WPARAM)(font != NULL ? font : base), TRUE);
    if (*kept != NULL)
        DeleteObject(*kept);
    *kept = font;
}

/* The pane's fixed font is a 96-DPI size on every system; the status bar's is the one
   it came with, made for the system's DPI, and it is left alone at that DPI. */
static void ScaleFonts(UINT dpi)
{
    HFONT fixed = (HFONT)GetStockObject(ANSI_FIXED_FONT);
    ReplaceFont(g_controls.report_pane, &g_controls.pane_font, ScaledFont(fixed, BASE_DPI, dpi, kScaledPaneFace),
                fixed);
    UINT system_dpi = WindowDpi(NULL);
    if (g_controls.status_font == NULL && dpi == system_dpi)
        return;
    HFONT base = g_controls.status_base_font != NULL ? g_controls.status_base_font
                                                     : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    ReplaceFont(g_controls.status_bar, &g_controls.status_font, ScaledFont(base, system_dpi, dpi, NULL), base);
}

void ApplyWindowDpi(HWND window)
{
    g_controls.dpi = WindowDpi(window);
    g_controls.status_base_font = (HFONT)SendMessageW(g_controls.status_bar, WM_GETFONT, 0, 0);
    ScaleFonts(g_controls.dpi);
}

void ChangeWindowDpi(HWND window, WPARAM wParam, LPARAM lParam)
{
    g_controls.dpi = HIWORD(wParam);
    ScaleFonts(g_controls.dpi);
    CreateToolbar(window);
    const RECT *suggested = (const RECT *)lParam;
    SetWindowPos(window, NULL, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren(window);
}
