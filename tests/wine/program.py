"""What the end-to-end tests expect of morvanik.exe: its command identifiers, dialog
titles and texts."""

import os
import re


def program_identifiers():
    """The numbers that resources/resource.h #defines, by name: the program's own."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "resource.h")
    with open(header) as text:
        return {name: int(value) for name, value in re.findall(r"^#define\s+(\w+)\s+(\d+)\s*$", text.read(), re.M)}


_IDENTIFIERS = program_identifiers()
ID_TB_NEW = _IDENTIFIERS["ID_TB_NEW"]
ID_TB_OPEN = _IDENTIFIERS["ID_TB_OPEN"]
ID_TB_SAVE = _IDENTIFIERS["ID_TB_SAVE"]
ID_FILE_NEW = _IDENTIFIERS["ID_FILE_NEW"]
ID_FILE_OPEN = _IDENTIFIERS["ID_FILE_OPEN"]
ID_FILE_SAVE = _IDENTIFIERS["ID_FILE_SAVE"]
ID_FILE_SAVEAS = _IDENTIFIERS["ID_FILE_SAVEAS"]
ID_FILE_COMPARE = _IDENTIFIERS["ID_FILE_COMPARE"]
ID_FILE_EXIT = _IDENTIFIERS["ID_FILE_EXIT"]
ID_HELP_ABOUT = _IDENTIFIERS["ID_HELP_ABOUT"]
ID_HELP_GUIDE = _IDENTIFIERS["ID_HELP_GUIDE"]
ID_FILE_CANCEL = _IDENTIFIERS["ID_FILE_CANCEL"]
ID_FILE_CHECK = _IDENTIFIERS["ID_FILE_CHECK"]
ID_FILE_REPORT_FOLDER = _IDENTIFIERS["ID_FILE_REPORT_FOLDER"]
ID_FILE_REPORT_TREE = _IDENTIFIERS["ID_FILE_REPORT_TREE"]
ID_FILE_COMPARE_FOLDERS = _IDENTIFIERS["ID_FILE_COMPARE_FOLDERS"]
ID_FILE_COMPARE_TREES = _IDENTIFIERS["ID_FILE_COMPARE_TREES"]
ID_FILE_RECORD = _IDENTIFIERS["ID_FILE_RECORD"]
ID_FILE_RECORD_TREE = _IDENTIFIERS["ID_FILE_RECORD_TREE"]
IDC_KEY_LIST = _IDENTIFIERS["IDC_KEY_LIST"]
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
FILE_NAME_ID = 0x47C  # the file-name box of the explorer dialogs
SW_MAXIMIZE = 3
EN_CHANGE_HIGH = 0x300 << 16  # a control's notification code in the high half of wParam

OPEN_TITLE = "Open a SPSS data file to compute CRC32 values for"
SAVE_TITLE = "Save text as"
COMPARE_TITLE_A = "Compare two files: file A"
COMPARE_TITLE_B = "Compare two files: file B"
KEY_TITLE = "Compare two files: key"
BY_POSITION = b"by position"
UTF8_MARK = b"\xef\xbb\xbf"
MAIN_WIDTH, MAIN_HEIGHT = 540, 370
GAP_UNDER_TOOLBAR = 2
ERROR_4 = b"ERROR 4  Seems not to be a SPSS file"
ERROR_1 = b"ERROR 1  File open error"
SAVE_PROMPT = b"Save text?"
# Before a comparison or a folder's result when the pane holds text above it.
BLANK_LINE = b"\r\n"
NO_DIALOG_SECONDS = 2.0  # how long a dialog that must not open is watched for

ABOUT_START = (b"\r\nCompute crc32 values for parts of a SPSS data file.\r\n\r\n"
               b"Separate crc32 values are computed for\r\n- the file header\r\n- the dictionary\r\n"
               b"- the data.\r\n\r\nThis enables you to quickly check SPSS files for equality\r\n"
               b"of the dictionaries and/or the data.\r\n\r\nNote\r\n\r\n"
               b"The CRC32 value for the dictionaries of two SPSS files can only be\r\n"
               b"equal if the files were written by the same version of SPSS,\r\n"
               b"because the SPSS version number is contained in the dictionary.\r\n"
               b"For details see MORVANIK.TXT.\r\n\r\n")
