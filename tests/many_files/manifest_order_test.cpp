// The order of a manifest's rows, by the paths' bytes, whether its entries are sorted or
// only their indexes: the paths of a folder's walk come in that order already.
#include <stddef.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "manifest/entry.h"

namespace {

struct OrderCase {
    const char *name;
    std::vector<std::string> paths;
    std::vector<size_t> expected;   /* the indexes of paths, in the manifest's order */
};

TEST(ManifestOrder, ByThePathsBytesTiesAsGiven)
{
    const OrderCase cases[] = {
        {"no path", {}, {}},
        {"in order already, as a walk gives them", {"a-b/z.sav", "a.sav", "a/y.sav"}, {0, 1, 2}},
        {"a folder's files after names that sort below its /", {"a/y.sav", "a-b/z.sav", "a.sav"}, {1, 2, 0}},
        {"bytes from 0x80 after every ASCII byte", {"\xC3\xA9.sav", "z.sav", "A.sav"}, {2, 1, 0}},
        {"the same path twice, in the order given", {"b.sav", "a.sav", "b.sav", "a.sav"}, {1, 3, 0, 2}},
    };
    for (const OrderCase &c : cases) {
        EXPECT_EQ(ManifestOrder(c.paths), c.expected) << c.name;
        std::vector<ManifestEntry> entries(c.paths.size());
        for (size_t i = 0; i < entries.size(); i++) {
            entries[i].path = c.paths[i];
            entries[i].line = (long)i;
        }
        SortManifestEntries(&entries);
        ASSERT_EQ(entries.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < entries.size(); k++)
            EXPECT_EQ(entries[k].line, (long)c.expected[k]) << c.name << ", row " << k;
    }
}

}  // namespace
