#ifndef MORVANIK_CLI_CONTENT_FINGERPRINT_H
#define MORVANIK_CLI_CONTENT_FINGERPRINT_H

#include <string>

/* The fingerprint of the values of the file at path as a manifest records it,
   "CRC-32:1A2B3C4D" (the checksum of the whole case stream, named), or empty when its
   values can't all be read: an unreadable dictionary or damaged data are no fingerprint. */
std::string ValuesFingerprintText(const std::string &path);

#endif
