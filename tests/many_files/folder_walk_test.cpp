// The walk of a folder: its .sav and .zsav files, in the order of their relative paths'
// bytes on every system and at any number of folders read at once.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sav_fixture.h"
#include "walk/folder_walk.h"

namespace {

/* A folder of files in cases and scripts that sort differently by bytes than by letters,
   with files that aren't analysed, subfolders and links among them. */
std::string MakeTree()
{
    std::string root = testing::TempDir() + "tree";
    const char *const folders[] = {"", "/sub", "/sub/deeper", "/nested", "/nested/inner", "/empty", "/other.sav"};
    for (const char *folder : folders)
        mkdir((root + folder).c_str(), 0700);
    const char *const files[] = {"/b.sav", "/B.SAV", "/a.zsav", "/z.Sav", "/\xC3\xA4.sav", "/notes.txt",
                                 "/b.sav.bak", "/sub/c.sav", "/sub/deeper/d.sav", "/sub-e.sav",
                                 "/nested/inner/e.sav"};
    for (const char *file : files)
        WriteFileAt(root + file, Bytes(4, 0x20));
    symlink("b.sav", (root + "/link.sav").c_str());
    symlink("sub", (root + "/link-to-sub").c_str());
    return root;
}

std::string Join(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += "  " + item + "\n";
    return text;
}

TEST(FolderWalk, TheSavFilesSortedByTheirRelativePathsBytes)
{
    std::string root = MakeTree();
    const struct {
        const char *name;
        bool recursive;
        std::vector<std::string> relative;
    } rows[] = {
        {"folder", false, {"B.SAV", "a.zsav", "b.sav", "link.sav", "sub-e.sav", "z.Sav", "\xC3\xA4.sav"}},
        {"recursive",
         true,
         {"B.SAV", "a.zsav", "b.sav", "link.sav", "nested/inner/e.sav", "sub-e.sav", "sub/c.sav", "sub/deeper/d.sav",
          "z.Sav", "\xC3\xA4.sav"}},
    };
    for (const auto &row : rows) {
        for (int jobs : {1, 4}) {
            std::vector<FolderFile> files;
            std::vector<std::string> paths;
            std::string error, paths_error;
            ASSERT_TRUE(ListFolderFiles(root + "/", row.recursive, &files, &error, jobs)) << row.name << ": " << error;
            ASSERT_TRUE(ListFolderPaths(root + "/", row.recursive, &paths, &paths_error, jobs))
                << row.name << ": " << paths_error;
            std::vector<std::string> relative, expected_paths;
            for (const FolderFile &file : files)
                relative.push_back(file.relative);
            for (const std::string &name : row.relative)
                expected_paths.push_back(root + "/" + name);
            EXPECT_EQ(relative, row.relative) << row.name << ", " << jobs << " jobs, got:\n" << Join(relative);
            EXPECT_EQ(paths, expected_paths) << row.name << ", " << jobs << " jobs, got:\n" << Join(paths);
            for (size_t i = 0; i < files.size() && i < paths.size(); i++)
                EXPECT_EQ(files[i].path, paths[i]) << row.name << ", " << jobs << " jobs";
        }
    }
}

}  // namespace
