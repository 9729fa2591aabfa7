#ifndef MORVANIK_RESOURCE_H
#define MORVANIK_RESOURCE_H

/* Icons */
#define IDI_MAIN 500

/* Menus */
#define IDM_MAIN 600

/* Accelerators */
#define IDA_MAIN 650

/* Dialogs and their controls */
#define IDD_KEY 800
#define IDC_KEY_LIST 801

/* Bitmaps */
#define IDB_TOOLBAR 750
#define IDB_TOOLBAR_2X 751

/* Controls */
#define ID_STATUS 200
#define ID_REPORT 700

/* Toolbar commands */
#define ID_TB_NEW 50
#define ID_TB_OPEN 51
#define ID_TB_SAVE 52

/* Menu commands */
#define ID_FILE_NEW 1000
#define ID_FILE_OPEN 1001
#define ID_FILE_SAVE 1002
#define ID_FILE_SAVEAS 1003
#define ID_FILE_COMPARE 1004
#define ID_FILE_CANCEL 1005
#define ID_FILE_CHECK 1006
#define ID_FILE_REPORT_FOLDER 1007
#define ID_FILE_REPORT_TREE 1008
#define ID_FILE_COMPARE_FOLDERS 1009
#define ID_FILE_COMPARE_TREES 1011
#define ID_FILE_RECORD 1012
#define ID_FILE_RECORD_TREE 1013
#define ID_FILE_EXIT 1010
#define ID_HELP_GUIDE 1901
#define ID_HELP_ABOUT 1900

/* Strings: the messages of the analysis result codes 1 to 8, each under its code */
#include "sav/result_codes.h"
#define IDS_ERROR_OPEN SAV_ERROR_OPEN
#define IDS_ERROR_SIZE SAV_ERROR_SIZE
#define IDS_ERROR_READ SAV_ERROR_READ
#define IDS_ERROR_MAGIC SAV_ERROR_MAGIC
#define IDS_ERROR_MAPPING SAV_ERROR_MAPPING
#define IDS_ERROR_VIEW SAV_ERROR_VIEW
#define IDS_ERROR_NO_TERMINATION SAV_ERROR_NO_TERMINATION
#define IDS_ERROR_CRC SAV_ERROR_CRC

/* Strings of the window's own */
#define IDS_KEY_BY_POSITION 100

#endif
