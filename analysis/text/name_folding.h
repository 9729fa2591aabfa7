#ifndef MORVANIK_TEXT_NAME_FOLDING_H
#define MORVANIK_TEXT_NAME_FOLDING_H

#include <string>

/*
 * A variable name as SPSS and PSPP match names: its compatibility decomposition
 * (NFKD), then its full case folding, decomposed again, so that "STRASSE" and
 * "straße", a decomposed "CAFÉ" and "café", "FILE" and "ﬁle" fold to the same text.
 * A byte of the text that is no well-formed UTF-8 stays as it is.
 */
std::string FoldedName(const std::string &utf8);

/* The folding of a name of ASCII bytes, its small letters, made in place in one pass:
   true. False where a byte is not ASCII, the name then part folded: such a name's
   folding is FoldedName's of its decoding. */
bool FoldAsciiName(std::string *name);

#endif
