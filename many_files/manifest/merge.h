#ifndef MORVANIK_MANY_FILES_MANIFEST_MERGE_H
#define MORVANIK_MANY_FILES_MANIFEST_MERGE_H

#include <string>
#include <vector>

#include "manifest/entry.h"

/*
 * The manifests of shards (each written for a part of an archive) joined into the
 * entries of one manifest at output, their paths made relative to output's folder,
 * which must hold the folders of all of them. False, with the sentence for the user in
 * *error, when a manifest can't be read, lies outside that folder, or lists a file that
 * another one lists too. The merged entries claim the whole tree: each has the same root,
 * the nearest folder holding all the inputs' roots, recursive when every one of them that
 * is a folder was.
 */
bool MergeManifests(const std::vector<std::string> &manifests, const std::string &output,
                    std::vector<ManifestEntry> *merged, std::string *error);

#endif
