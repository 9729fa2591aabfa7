#ifndef MORVANIK_TOOLBAR_H
#define MORVANIK_TOOLBAR_H

#include <windows.h>
#include <commctrl.h>

/* Builds the toolbar with New, Open and Save, its images on the current button-face
   colour. Called again on a colour change: the new toolbar replaces the old one. */
void CreateToolbar(HWND parent);

/* Paints the background around the images, connected to pixel (1, 1), in the system
   button-face colour. The bitmap is changed in place. */
void RecolorBitmapBackground(HBITMAP bitmap);

#endif
