/* Which file a path names: every spelling and link of one file has its identity, another
   file another one, and a path to nothing none, so that no two files are taken for one. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_access.h"
#include "platform/file_identity.h"
#include "sav_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What a row's path should turn out to name, measured against the one reference file: NOTHING
// wants GetFileIdentity to fail, while the other two want it to succeed with an equal or an
// unequal identity.
enum Named { THE_FILE, ANOTHER_FILE, NOTHING };

struct IdentityRow {
    const char *name;
    std::string path;
    Named named;
};

// Puts index[1] before index[0], the more significant half first, since a number of 64 bits lies
// wholly in index[0] and leaves index[1] zero.
std::string IdentityText(const FileIdentity &identity)
{
    return "volume " + Hex64(identity.volume) + ", index " + Hex64(identity.index[1]) + " " +
           Hex64(identity.index[0]);
}

// Takes the identity of the reference file first and holds each row against it. The ASSERT leaves
// only this helper when that fails, so the calling test still goes on to its next statement.
void ExpectIdentities(const std::string &file, const std::vector<IdentityRow> &rows)
{
    FileIdentity of_file;
    ASSERT_TRUE(GetFileIdentity(file.c_str(), &of_file)) << file;
    for (const IdentityRow &row : rows) {
        FileIdentity identity = {};
        bool known = GetFileIdentity(row.path.c_str(), &identity);
        EXPECT_EQ(known, row.named != NOTHING) << row.name << ": " << row.path;
        // Without an identity there is nothing to compare: a NOTHING row has passed by now, and
        // for another row the check above has recorded the failure.
        if (!known)
            continue;
        // Tests both directions at once: a THE_FILE row fails on unequal identities, an
        // ANOTHER_FILE row on equal ones.
        EXPECT_EQ(identity == of_file, row.named == THE_FILE)
            << row.name << ": " << row.path << ": " << IdentityText(identity) << " against "
            << IdentityText(of_file);
    }
}

/* The analysis's open of a path tells the number of the file it opened, the index of the
   identity the path has (under Wine and on NTFS, whose numbers have 64 bits): a file it
   opens always, a path to nothing never. */
void ExpectOpenedNumbers(const std::vector<IdentityRow> &rows)
{
    for (const IdentityRow &row : rows) {
        SavFile file = {};
        int status = SavFileOpen(row.path.c_str(), &file);
        // The number has to be taken before the release, while the file is still held. Both calls
        // are made after a refused open too, where the number should be 0.
        uint64_t number = SavFileNumber(&file);
        SavFileRelease(&file);
        FileIdentity named = {};
        bool known = GetFileIdentity(row.path.c_str(), &named);
        // A refused open is no failure by itself, so a row such as the folder may go either way;
        // only a successful open must give a number.
        if (status == FILE_ACCESS_OK) {
            EXPECT_NE(number, 0u) << row.name << ": " << row.path;
        }
        if (row.named == NOTHING) {
            EXPECT_EQ(number, 0u) << row.name << ": " << row.path;
        }
        // Whenever there is a number, the same path must also have an identity, with that number
        // in index[0] and nothing in index[1].
        if (number != 0) {
            EXPECT_TRUE(known && named.index[0] == number && named.index[1] == 0)
                << row.name << ": " << row.path << ": opened " << Hex64(number) << " against "
                << IdentityText(named);
        }
    }
}

/* A copy has the same bytes as the file: what tells them apart is where they lie. */
const Bytes kBytes(64, 0x2A);

#ifndef _WIN32

// Lays out one file, its links and a copy in the temporary folder, then runs the same rows through
// both helpers.
TEST(FileIdentity, LinksAndSpellingsOfOneFile)
{
    const std::string folder = testing::TempDir();
    const std::string file = WriteTempFile("a.sav", kBytes);
    WriteTempFile("copy.sav", kBytes);
    ASSERT_EQ(mkdir((folder + "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(file.c_str(), (folder + "symbolic.sav").c_str()), 0);
    ASSERT_EQ(symlink("symbolic.sav", (folder + "link_to_link.sav").c_str()), 0);
    // A relative target is resolved from the folder of the link, not from the current directory,
    // so ../a.sav seen from sub is the file itself.
    ASSERT_EQ(symlink("../a.sav", (folder + "sub/relative.sav").c_str()), 0);
    ASSERT_EQ(link(file.c_str(), (folder + "sub/hard.sav").c_str()), 0);
    // Making a link doesn't need its target to exist. Nothing here creates gone.sav, so both this
    // link and the plain path to it name nothing.
    ASSERT_EQ(symlink("gone.sav", (folder + "dangling.sav").c_str()), 0);
    const std::vector<IdentityRow> rows = {
        {"the path itself", file, THE_FILE},
        {"with ./ and //", folder + ".//a.sav", THE_FILE},
        {"through a subfolder and ..", folder + "sub/../a.sav", THE_FILE},
        {"a symbolic link", folder + "symbolic.sav", THE_FILE},
        {"a link to that link", folder + "link_to_link.sav", THE_FILE},
        {"a relative link in a subfolder", folder + "sub/relative.sav", THE_FILE},
        {"a hard link in a subfolder", folder + "sub/hard.sav", THE_FILE},
        {"a copy of the same bytes", folder + "copy.sav", ANOTHER_FILE},
        {"the folder that holds it", folder, ANOTHER_FILE},
        {"a link to nothing", folder + "dangling.sav", NOTHING},
        {"no such file", folder + "gone.sav", NOTHING},
        {"a path through the file", file + "/x.sav", NOTHING},
        {"an empty path", "", NOTHING},
    };
    ExpectIdentities(file, rows);
    ExpectOpenedNumbers(rows);
}

#else

// The length -1 converts the terminator as well, so the buffer ends as a string. One UTF-16 unit
// needs at most three bytes in UTF-8, so four for each of MAX_PATH units are enough. A failed
// conversion gives an empty string.
std::string Narrow(const wchar_t *wide)
{
    char narrow[4 * MAX_PATH];
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, sizeof narrow, NULL, NULL);
    return length > 0 ? narrow : "";
}

// The buffer size counts wide characters, not bytes. A path that doesn't fit in MAX_PATH with its
// terminator makes the call return 0 and the result empty.
std::wstring Wide(const std::string &narrow)
{
    wchar_t wide[MAX_PATH];
    int length = MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, wide, MAX_PATH);
    return length > 0 ? wide : L"";
}

// Changes ASCII letters only, so the bytes of a longer UTF-8 sequence stay as they are and the
// path remains valid.
std::string Upper(std::string path)
{
    for (char &c : path)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return path;
}

std::string ForwardSlashes(std::string path)
{
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

TEST(FileIdentity, SpellingsAndLinksOfOneFile)
{
    /* a name that is no 8.3 name, so that the system makes it a short one */
    const std::string file = WriteTempFile("longer name.sav", kBytes);
    const std::string other = WriteTempFile("copy.sav", kBytes);
    const std::string hard = testing::TempDir() + "hard.sav";
    // Hard links can't cross volumes, so the link is made in the same temporary folder as the
    // file.
    ASSERT_TRUE(CreateHardLinkW(Wide(hard).c_str(), Wide(file).c_str(), NULL)) << GetLastError();
    wchar_t short_name[MAX_PATH];
    DWORD length = GetShortPathNameW(Wide(file).c_str(), short_name, MAX_PATH);
    // 0 means an error, and a value of MAX_PATH or more is the size that would have been needed,
    // with no usable name in the buffer.
    ASSERT_TRUE(length > 0 && length < MAX_PATH) << GetLastError();
    // Where a volume keeps no short names the call can hand back the long path, and the short-name
    // row would only repeat the first. Capitals on both sides keep a mere difference of case from
    // passing as a short name.
    ASSERT_NE(Upper(Narrow(short_name)), Upper(file)) << "no short name was made";
    const std::vector<IdentityRow> rows = {
        {"the path itself", file, THE_FILE},
        {"in capitals", Upper(file), THE_FILE},
        {"with forward slashes", ForwardSlashes(file), THE_FILE},
        {"its short name", Narrow(short_name), THE_FILE},
        {"in the extended-length form", "\\\\?\\" + file, THE_FILE},
        {"a hard link", hard, THE_FILE},
        {"a copy of the same bytes", other, ANOTHER_FILE},
        {"the folder that holds it", testing::TempDir(), ANOTHER_FILE},
        {"no such file", testing::TempDir() + "gone.sav", NOTHING},
        {"a name that is not UTF-8", testing::TempDir() + "\xE9.sav", NOTHING},
    };
    ExpectIdentities(file, rows);
    ExpectOpenedNumbers(rows);
    // CreateHardLinkW refuses a name that exists, so a link left behind would stop the next run.
    DeleteFileW(Wide(hard).c_str());
}

#endif

}  // namespace
