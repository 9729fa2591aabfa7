* A survey with German names, labels and values, in the UTF-8 of this file. The
* scripts below insert it and save it in one encoding or another.
DATA LIST LIST /überhaupt (F4.0) straße (A12) größe (F5.1).
BEGIN DATA
1 "Köln" 1.5
2 "Zürich" 2.5
END DATA.
VARIABLE LABELS überhaupt "Überhaupt?" /straße "Straße in €" /größe "Größe".
