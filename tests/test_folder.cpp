/*
 * Gives each test its own folder through a GoogleTest listener, which makes the folder and points
 * TEST_TMPDIR at it as the test starts, then removes it and puts the variable back. A non-empty
 * folder_ tells the end that the start succeeded.
 */
#include "test_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <ftw.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

/* The longest test name kept in the folder's name, which must stay a legal file name. */
const size_t kLongestName = 100;
const int kOpenDirectories = 16;

std::string FolderName(const testing::TestInfo &info)
{
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    if (name.size() > kLongestName)
        name.resize(kLongestName);
    // A slash in a parameterized test's name would split the path: Suite/0.Name/1 becomes
    // Suite_0.Name_1.
    for (char &c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return name;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    // Zero keeps the walk going even when an entry couldn't be removed.
    return 0;
}

class FolderPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo &info) override
    {
        const char *given = getenv("TEST_TMPDIR");
        had_given_ = given != NULL;
        given_ = had_given_ ? given : "";
        std::string pattern = testing::TempDir() + "morvanik-" + FolderName(info) + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == NULL)
            return;
        folder_ = buffer.data();
        setenv("TEST_TMPDIR", folder_.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        if (folder_.empty())
            return;
        // Contents go before their folder, since remove fails on one that isn't empty, and
        // symbolic links are removed, not followed.
        nftw(folder_.c_str(), RemoveEntry, kOpenDirectories, FTW_DEPTH | FTW_PHYS);
        folder_.clear();
        if (had_given_)
            setenv("TEST_TMPDIR", given_.c_str(), 1);
        else
            unsetenv("TEST_TMPDIR");
    }

private:
    std::string folder_;
    std::string given_;
    bool had_given_ = false;
};

}  // namespace

bool InstallFolderPerTest()
{
    // The listener list takes ownership and deletes the object.
    testing::UnitTest::GetInstance()->listeners().Append(new FolderPerTest);
    return true;
}

#else

bool InstallFolderPerTest() { return false; }

#endif
