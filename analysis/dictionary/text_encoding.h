#ifndef MORVANIK_DICTIONARY_TEXT_ENCODING_H
#define MORVANIK_DICTIONARY_TEXT_ENCODING_H

#include <string>

#include "dictionary/record_reader.h"

/* The character sets whose texts can be decoded; any other leaves the bytes as they are. */
enum TextEncoding { ENCODING_UNKNOWN, ENCODING_UTF8, ENCODING_WINDOWS_1252, ENCODING_LATIN1, ENCODING_ASCII };

/* The file's encoding: record 7.20 when it has one, else the code page of 7.3. */
int FileEncoding(const DictionaryFacts *facts);

/* The file's encoding as the file names it: 7.20's text, or "code page n" from 7.3,
   or "none stated". */
std::string FileEncodingName(const DictionaryFacts *facts);

/* True when the 7.20 name and the 7.3 code page say the same, or one of them is absent. */
bool EncodingNamesAgree(const DictionaryFacts *facts);

/* The bytes as UTF-8 text, decoded from the encoding; bytes of an unknown encoding,
   and bytes that are no character of it, stay as they are. */
std::string DecodeText(const std::string &bytes, int encoding);

#endif
