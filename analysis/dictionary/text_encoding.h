#ifndef MORVANIK_DICTIONARY_TEXT_ENCODING_H
#define MORVANIK_DICTIONARY_TEXT_ENCODING_H

#include <string>
#include <string_view>

#include "dictionary/record_reader.h"

/*
 * The file's encoding is a Windows code page number, as 7.3 gives it: 65001 UTF-8,
 * 1250 to 1258, 28591 to 28605 for ISO-8859-1 to 15, 932, 936, 949, 950 and the
 * others the system converts; ENCODING_UNKNOWN when neither 7.20 nor 7.3 names one.
 */
enum { ENCODING_UNKNOWN = 0, ENCODING_UTF8 = 65001, ENCODING_WINDOWS_1252 = 1252, ENCODING_ASCII = 20127 };

/* The file's encoding: record 7.20 when it has one, else the code page of 7.3. The
   character codes 2 and 3 ("7-bit" and "8-bit ASCII") are windows-1252, what SPSS on
   Windows wrote under them. */
int FileEncoding(const DictionaryFacts *facts);

/* The file's encoding as the file names it: 7.20's text, or "code page n" from 7.3,
   or "none stated". */
std::string FileEncodingName(const DictionaryFacts *facts);

/* The encoding's usual name: "UTF-8", "windows-1252", "ISO-8859-15", "Shift_JIS",
   else "code page n". */
std::string EncodingName(int encoding);

/* What becomes of a byte that no character of the encoding explains. */
enum UndecodedBytes {
    UNDECODED_ESCAPED,    /* written \xHH, so that the text is valid UTF-8 */
    UNDECODED_KEPT        /* kept as it is, for a reader that has its own rule for them */
};

/* Whether DecodeText gives well-formed UTF-8 back as it stands: in UTF-8, and in text of
   an unknown encoding, which is read as UTF-8. */
bool DecodesUtf8AsItStands(int encoding);

/* The bytes as UTF-8 text, decoded from the encoding. Text of an unknown encoding is
   read as UTF-8. */
std::string DecodeText(std::string_view bytes, int encoding, int undecoded = UNDECODED_ESCAPED);

/* The same into *text, whatever it held: for a reader that decodes value after value into
   one room, made once. */
void DecodeTextInto(std::string_view bytes, int encoding, std::string *text, int undecoded = UNDECODED_ESCAPED);

/* The bytes as DecodeText gives them, without a copy where they are ASCII, which
   decodes to itself in every encoding: the bytes themselves, or *room holding the text. */
std::string_view DecodedText(std::string_view bytes, int encoding, std::string *room);

/* A variable's name as SPSS and PSPP match names: decoded, then folded (FoldedName of
   text/name_folding.h), so that the same name matches in any encoding and any case. */
std::string MatchingName(const std::string &name, int encoding);

/* MatchingName, made in place in *matching: the thousands of names of a wide file each
   folded in one pass where they are ASCII, with no string made and moved per name. */
void MakeMatchingName(const std::string &name, int encoding, std::string *matching);

/* The variable's matching name: the one its dictionary's walk made, or for a variable
   put together by hand, made now. */
std::string MatchingName(const DictionaryVariable &variable, int encoding);

#endif
