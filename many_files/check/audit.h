#ifndef MORVANIK_MANY_FILES_CHECK_AUDIT_H
#define MORVANIK_MANY_FILES_CHECK_AUDIT_H

#include <string>
#include <vector>

#include "manifest/entry.h"

/*
 * What a manifest was made of and doesn't list: the .sav and .zsav files under the roots
 * its entries record (a folder given, with its subfolders where -r was given), by their
 * paths relative to folder (the manifest's), sorted by their bytes. An entry of a manifest
 * that records no root stands for the folder that holds it, without its subfolders. A
 * root that is no longer a folder is left out: its files are missing. A file that the
 * manifest lists by another path (a link beside its target, another hard link, on Windows
 * other capitals or a short name) is not named: a recording gives each file one row.
 */
std::vector<std::string> FilesNotListed(const std::vector<const ManifestEntry *> &entries, const std::string &folder,
                                        int jobs);

#endif
