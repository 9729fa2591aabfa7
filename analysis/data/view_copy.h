#ifndef MORVANIK_VIEW_COPY_H
#define MORVANIK_VIEW_COPY_H

#include <stdint.h>

#include "data/data_fault.h"

/* Copies count bytes at offset out of the mapped view under the fault guard. The range
   is checked against the size first; a range that doesn't fit is the caller's to
   report (false, fault untouched, *fits false), a read that faulted is a
   DATA_FAULT_READ (false, *fits true). */
bool CopyFromView(const unsigned char *view, uint64_t size, uint64_t offset, void *dest, uint64_t count,
                  DataFault *fault, bool *fits);

#endif
