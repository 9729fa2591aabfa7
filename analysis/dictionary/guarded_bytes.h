#ifndef MORVANIK_DICTIONARY_GUARDED_BYTES_H
#define MORVANIK_DICTIONARY_GUARDED_BYTES_H

#include <stdint.h>

#include <vector>

/*
 * The file's bytes as the walk sees them. Bytes already in memory are read where they
 * are; a mapped file is copied out under the fault guard as far as the walk has got,
 * so that the walk (which builds vectors and strings) never runs under the guard and
 * holds no more than about twice the bytes it has walked.
 */
struct GuardedBytes {
    const unsigned char *view;
    uint64_t size;                       /* of the whole file */
    bool mapped;                         /* copy out of view, rather than read it in place */
    std::vector<unsigned char> copy;     /* the file's first copy.size() bytes, when mapped */
    const unsigned char *bytes;          /* where the readable bytes start */
    uint64_t available;                  /* how many are readable */
    uint64_t expected_end;               /* where the bytes are likely to be needed up to */
    bool faulted;
    uint64_t fault_offset;
};

/* expected_end: how far the walk will likely read (the termination scan's end, which
   lies at or before the real one), copied in one step rather than grown to. */
void InitGuardedBytes(GuardedBytes *source, const unsigned char *view, uint64_t size, bool mapped,
                      uint64_t expected_end);

/* Makes the bytes before end readable. end must not exceed the size. False when the
   copy faulted (faulted and fault_offset then say where). */
bool MakeReadable(GuardedBytes *source, uint64_t end);

#endif
