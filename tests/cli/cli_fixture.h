#ifndef MORVANIK_TESTS_CLI_CLI_FIXTURE_H
#define MORVANIK_TESTS_CLI_CLI_FIXTURE_H

#include <string>

#include "sav_fixture.h"

/* Two numeric variables, the second labelled "income", and a few data bytes: the file
   that the compare, folder and manifest tests copy and change. */
SavFixture Survey();

/* Two upper-case hexadecimal digits a byte, with nothing between them: the text the
   tool's _hex fields and cells hold. */
std::string PlainHex(const std::string &bytes);

#endif
