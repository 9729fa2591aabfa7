#include "toolbar.h"

#include "app_state.h"
#include "resource.h"
#include "window_dpi.h"

enum {
    TOOLBAR_WIDTH = 500,
    TOOLBAR_HEIGHT = 40,
    TOOLBAR_IMAGE_SIZE = 16,
    /* The strip holds 15 images; the toolbar takes the first 12, which include the
       three it shows. */
    TOOLBAR_IMAGE_COUNT = 12,
    IMAGE_NEW = 6,
    IMAGE_OPEN = 7,
    IMAGE_SAVE = 8
};

/* A point inside the background around the first image. */
enum { BACKGROUND_X = 1, BACKGROUND_Y = 1 };

void RecolorBitmapBackground(HBITMAP bitmap)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ previous_bitmap = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ previous_brush = SelectObject(dc, brush);
    /* Surface mode: only the background colour connected to the start is painted, so
       grey enclosed by an image stays grey. */
    ExtFloodFill(dc, BACKGROUND_X, BACKGROUND_Y, GetPixel(dc, BACKGROUND_X, BACKGROUND_Y),
                 FLOODFILLSURFACE);
    SelectObject(dc, previous_brush);
    DeleteObject(brush);
    SelectObject(dc, previous_bitmap);
    DeleteDC(dc);
}

/* The strip for the image size: the one drawn at 1x at 96 DPI, else the one drawn at
   2x, shrunk or grown to the size where it isn't that size already. */
static HBITMAP LoadToolbarStrip(int image_size)
{
    enum { DRAWN_2X_SIZE = 2 * TOOLBAR_IMAGE_SIZE };
    if (image_size == TOOLBAR_IMAGE_SIZE)
        return LoadBitmapA(g_app.instance, MAKEINTRESOURCEA(IDB_TOOLBAR));
    HBITMAP drawn = LoadBitmapA(g_app.instance, MAKEINTRESOURCEA(IDB_TOOLBAR_2X));
    BITMAP info;
    if (image_size == DRAWN_2X_SIZE || drawn == NULL || GetObjectW(drawn, sizeof info, &info) != sizeof info)
        return drawn;
    int width = MulDiv(info.bmWidth, image_size, DRAWN_2X_SIZE);
    int height = MulDiv(info.bmHeight, image_size, DRAWN_2X_SIZE);
    HDC screen = GetDC(NULL);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous_from = SelectObject(from, drawn);
    HGDIOBJ previous_to = SelectObject(to, scaled);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, NULL);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(from, previous_from);
    SelectObject(to, previous_to);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(NULL, screen);
    DeleteObject(drawn);
    return scaled;
}

static void AddToolbarButton(HWND toolbar, int image, int command, BYTE style)
{
    TBBUTTON button;
    ZeroMemory(&button, sizeof button);
    button.iBitmap = image;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = style;
    SendMessageA(toolbar, TB_ADDBUTTONS, 1, (LPARAM)&button);
}

void CreateToolbar(HWND parent)
{
    int image_size = ScaleToDpi(TOOLBAR_IMAGE_SIZE, g_controls.dpi);
    HBITMAP bitmap = LoadToolbarStrip(image_size);
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, PROGRAM_NAME, WS_CHILD | WS_VISIBLE,
                                   0, 0, TOOLBAR_WIDTH, TOOLBAR_HEIGHT, parent, (HMENU)0,
                                   g_app.instance, NULL);
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(image_size, image_size));
    RecolorBitmapBackground(bitmap);

    TBADDBITMAP images;
    images.hInst = NULL;
    images.nID = (UINT_PTR)bitmap;
    SendMessageA(toolbar, TB_ADDBITMAP, TOOLBAR_IMAGE_COUNT, (LPARAM)&images);
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(image_size, image_size));

    AddToolbarButton(toolbar, 0, 0, BTNS_SEP);
    AddToolbarButton(toolbar, IMAGE_NEW, ID_TB_NEW, BTNS_BUTTON);
    AddToolbarButton(toolbar, IMAGE_OPEN, ID_TB_OPEN, BTNS_BUTTON);
    AddToolbarButton(toolbar, IMAGE_SAVE, ID_TB_SAVE, BTNS_BUTTON);

    /* The old toolbar goes only once the new one stands, and its bitmap with it. */
    if (g_controls.toolbar != NULL)
        DestroyWindow(g_controls.toolbar);
    if (g_controls.toolbar_bitmap != NULL)
        DeleteObject(g_controls.toolbar_bitmap);
    g_controls.toolbar = toolbar;
    g_controls.toolbar_bitmap = bitmap;
}
