#ifndef MORVANIK_TESTS_FUZZ_FUZZ_CHECK_H
#define MORVANIK_TESTS_FUZZ_FUZZ_CHECK_H

#include <stddef.h>
#include <stdint.h>

/* Each target: one input, any bytes. A broken promise stops the run with FuzzFail. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

/* Names the broken promise on standard error and aborts, so that the fuzzer keeps the input. */
[[noreturn]] void FuzzFail(const char *target, const char *what);

#endif
