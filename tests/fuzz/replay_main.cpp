/* Without libFuzzer (GCC builds): feeds each file of the corpus folders given on the
   command line through the target once, as an ordinary test. Each input goes into a
   heap block of its exact size, as libFuzzer hands it over. */
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_check.h"

static bool ReadFile(const std::string &path, std::vector<unsigned char> *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return false;
    unsigned char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

static std::vector<std::string> ListFolder(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == NULL)
        return names;
    for (struct dirent *entry = readdir(dir); entry != NULL; entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int main(int argc, char **argv)
{
    size_t count = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<std::string> files = ListFolder(argv[i]);
        if (files.empty()) {
            fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const std::string &file : files) {
            std::vector<unsigned char> bytes;
            if (!ReadFile(file, &bytes)) {
                fprintf(stderr, "can't read %s\n", file.c_str());
                return 1;
            }
            unsigned char *exact = new unsigned char[bytes.size()];
            if (!bytes.empty())
                memcpy(exact, bytes.data(), bytes.size());
            LLVMFuzzerTestOneInput(exact, bytes.size());
            delete[] exact;
            count++;
        }
    }
    printf("%zu inputs replayed\n", count);
    return 0;
}
