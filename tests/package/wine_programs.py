"""Wine's loader and server as the Windows tree's configuration found them
(cmake/mingw-w64-x86_64.cmake), handed to the package tests by ctest in the
environment variables MORVANIK_WINE and MORVANIK_WINESERVER."""
import os

WINE = os.environ["MORVANIK_WINE"]
WINESERVER = os.environ["MORVANIK_WINESERVER"]
