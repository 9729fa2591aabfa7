#ifndef MORVANIK_MANY_FILES_MANIFEST_ENTRY_H
#define MORVANIK_MANY_FILES_MANIFEST_ENTRY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/data_check.h"
#include "sav/sav_analysis.h"

/*
 * The version of the manifest's columns, written in every row. Version 1 holds the CRCs
 * and lengths of the three regions and the header CRC without the creation date and time,
 * and fingerprints of the content where --content made them; --check compares a
 * fingerprint only where both sides have one. Version 2 takes the fingerprints over the
 * variables' names decoded and folded and over texts decoded from any code page, so that
 * the same survey in two encodings has the same ones: a version 1 fingerprint is of an
 * older kind, never compared with one made now. A later version may add columns: readers
 * match columns by name and ignore those they don't know, and refuse a row of a version
 * newer than their own. Version 2 also records a file cut short as such, in words, and
 * the root each file came from (the file or folder given) and whether -r was given, so
 * that --check can name the files under those roots that the manifest doesn't list.
 */
enum { MANIFEST_VERSION = 2, MANIFEST_FOLDED_FINGERPRINTS = 2 };

/* One file of a manifest: its path relative to the manifest's folder, '/' between the
   folders, and what its analysis found. The numbers mean something only when result is 0. */
struct ManifestEntry {
    int32_t version = MANIFEST_VERSION;   /* of the row it was read from */
    std::string path;
    int32_t result = 0;
    std::string message;
    uint32_t file_size = 0;
    uint32_t crc_header = 0;
    uint32_t crc_header_undated = 0;
    uint32_t crc_dictionary = 0;
    uint32_t crc_data = 0;
    uint32_t dictionary_length = 0;
    uint32_t data_start = 0;
    uint32_t data_length = 0;
    int32_t tail_distance = 0;
    int32_t variable_count = 0;
    int32_t case_units = 0;
    int32_t case_count = 0;
    int32_t compression = 0;
    int32_t weight_index = 0;
    std::string product_name;
    std::string creation_date;
    std::string creation_time;
    std::string dictionary_fingerprint;   /* "name:digits", or empty: not recorded */
    std::string values_fingerprint;
    std::string cut_short;                /* what a file cut short lacks, in words; empty: whole */
    std::string root;                     /* the file or folder given that it was found as or in,
                                             relative like path ("." the manifest's folder); empty:
                                             not recorded (version 1) */
    int32_t recursive = 0;                /* 1: the folder given was walked with -r */
    long line = 0;                        /* where a manifest read held it */
};

/* The entry for the file at relative_path, analysed with result code, and with data the
   check of its data's end where one was made. */
ManifestEntry MakeManifestEntry(const std::string &relative_path, int code, const SavAnalysis *analysis,
                                const DataCheck *data = NULL);

/* The manifest's first row, and the row of one entry, each with its CR LF. */
std::string ManifestHeaderRow();
std::string ManifestRow(const ManifestEntry &entry);

/* Manifests sort their entries by the paths' bytes, so that the same files give the same
   manifest whatever order they were found or analysed in. */
void SortManifestEntries(std::vector<ManifestEntry> *entries);

/* The indexes of paths in the order that sort gives their entries. */
std::vector<size_t> ManifestOrder(const std::vector<std::string> &paths);

#endif
