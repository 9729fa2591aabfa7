#ifndef MORVANIK_MANY_FILES_MANIFEST_COLUMNS_H
#define MORVANIK_MANY_FILES_MANIFEST_COLUMNS_H

#include <string>
#include <vector>

#include "csv_record.h"
#include "manifest/entry.h"

/*
 * The manifest's column table read: a header row gives where each known column sits
 * (columns are matched by name, unknown ones left aside), and each row the entry its
 * cells hold, every cell checked against what its column needs.
 */

/* Where each column the reader knows sits in a manifest's rows, from its header row. */
struct ManifestLayout {
    std::vector<int> column_of;   /* by the table's order; -1 where the manifest lacks it */
    size_t cell_count;
};

/* The columns a manifest of this version has, in their order. */
std::vector<std::string> ManifestColumnNames();

/* The layout of a header row; false and *problem when a column needed is missing or a
   name is given twice. */
bool ReadManifestLayout(const std::vector<std::string> &header, ManifestLayout *layout, std::string *problem);

/* Whether a first row names the column of the manifest's version, as every manifest's
   header row does; kNotAManifest is the words for a file whose first row doesn't. */
bool NamesManifestVersion(const std::vector<std::string> &header);
extern const char kNotAManifest[];

/* The entry of one row, its cells as a CSV reader found them; false and *problem when a cell doesn't hold what its column needs. */
bool ReadManifestRow(const ManifestLayout &layout, const std::vector<CsvSpan> &cells, ManifestEntry *entry,
                     std::string *problem);

#endif
