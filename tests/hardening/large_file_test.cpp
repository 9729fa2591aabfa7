/* The size limits on real files: sparse, so they take no disk, but read whole. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "cli_process.h"
#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

// Tests the analysis and the command line tool at the top of the 32-bit size range: a file of 4
// GiB is refused, one a byte shorter is analysed and reported. A test describes its file as a list
// of patches over zeros. WriteSparse puts that list on disk and ReferenceCrc works out checksums
// from the same list without reading the file, so both must be given identical patches. Offsets
// stay in 64 bits here and are narrowed to 32 only for comparison with the analysis.
const uint64_t kFourGiB = 0x100000000ull;
const size_t kZeroBlock = 1 << 20;
/* Reading 4 GiB through a sanitizer build takes its time. */
const int kSeconds = 600;

// Patches in one list must not overlap: ReferenceCrc follows the patch it is in to that patch's
// end and doesn't notice another beginning inside it.
struct Patch {
    uint64_t offset;
    Bytes bytes;
};

/* A sparse file of size bytes: zeros, except for the patches. */
bool WriteSparse(const std::string &path, uint64_t size, const std::vector<Patch> &patches)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // This sets the length without writing the zeros. A patch reaching past size would lengthen
    // the file again, so callers keep their patches within it.
    bool ok = ftruncate(fd, (off_t)size) == 0;
    for (const Patch &patch : patches)
        ok = ok && pwrite(fd, patch.bytes.data(), patch.bytes.size(), (off_t)patch.offset) == (ssize_t)patch.bytes.size();
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return close(fd) == 0 && ok;
}

/* zlib's CRC-32 of the bytes from offset start for length bytes of the sparse file,
   joined block by block, so that the expected values come from elsewhere. */
uint32_t ReferenceCrc(uint64_t start, uint64_t length, const std::vector<Patch> &patches)
{
    static const Bytes zeros(kZeroBlock, 0);
    // Computed once per call and joined on for each full block of zeros, which spares running
    // crc32 over gigabytes.
    uLong zero_block_crc = crc32(crc32(0L, Z_NULL, 0), zeros.data(), (uInt)zeros.size());
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t at = start;
    uint64_t end = start + length;
    while (at < end) {
        const Patch *inside = NULL;
        // Ends up as the start of the nearest patch ahead, or stays at end, so a run of zeros
        // never swallows patched bytes.
        uint64_t next = end;
        for (const Patch &patch : patches) {
            if (patch.offset <= at && at < patch.offset + patch.bytes.size())
                inside = &patch;
            else if (patch.offset > at && patch.offset < next)
                next = patch.offset;
        }
        if (inside != NULL) {
            // The range may begin or end inside a patch: the header's range stops at 176 although
            // the patch at 0 goes on, and the dictionary's range picks that patch up from its byte
            // 176.
            uint64_t stop = std::min(end, inside->offset + inside->bytes.size());
            crc = crc32(crc, inside->bytes.data() + (at - inside->offset), (uInt)(stop - at));
            at = stop;
        } else if (next - at >= kZeroBlock) {
            // For the uncompressed case's data, the zeros from 2684354568 to the tail at
            // 4294967292 take 1535 of these joins, then one crc32 over the remaining 1048564
            // bytes.
            crc = crc32_combine(crc, zero_block_crc, (z_off_t)kZeroBlock);
            at += kZeroBlock;
        } else {
            crc = crc32(crc, zeros.data(), (uInt)(next - at));
            at = next;
        }
    }
    return (uint32_t)crc;
}


std::string Unsigned(uint64_t value) { return std::to_string(value); }

// The process id keeps test processes running at the same time from sharing a file.
std::string TempPath(const std::string &name) { return testing::TempDir() + name + std::to_string(getpid()); }

TEST(LargeFiles, ExactlyFourGiBIsNotAnSpssFile)
{
    std::string path = TempPath("four_gib_");
    Bytes header = BuildSav(SavFixture());
    // The second patch fills the last 8 bytes exactly, so the size stays at 4 GiB, a figure that
    // would become 0 if cut to 32 bits.
    ASSERT_TRUE(WriteSparse(path, kFourGiB, {{0, header}, {kFourGiB - 8, {0xE7, 0x03, 0, 0, 0, 0, 0, 0}}}));
    SavAnalysis analysis;
    EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_ERROR_SIZE);
    ProcessRun run = RunMorvanikCli({path}, kSeconds);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(SavResultMessage(SAV_ERROR_SIZE)) + ": " + path + "\n");
    remove(path.c_str());
}

// tail_distance counts the bytes after the end of the data. In the compressed row the data end
// with the 252, the second of four tail bytes, which leaves 2; in the uncompressed row 252 is a
// byte like the others, so the distance is 0.
struct LargeCase {
    const char *name;
    uint64_t termination;   /* offset of the termination record */
    int32_t compression;
    Bytes tail;             /* the last bytes of the file */
    int32_t tail_distance;
};

/*
 * 4 GiB - 1 bytes, the largest file accepted. One case puts the data above 2 GiB, the
 * other the dictionary and the start of the data, so that every length and offset the
 * report prints has its top bit set somewhere: a signed print would show it negative.
 */
TEST(LargeFiles, FourGiBLessOneIsAnalysedWithUnsignedFigures)
{
    const uint64_t size = kFourGiB - 1;
    const LargeCase cases[] = {
        {"data above 2 GiB, compressed, code 3 bytes before the end", 176 + 32, 1, {0x17, 252, 0x01, 0x02}, 2},
        {"dictionary above 2 GiB, uncompressed", 0xA0000000ull, 0, {0x33, 252, 0x44}, 0},
    };
    for (const LargeCase &c : cases) {
        SavFixture fixture;
        fixture.compression = c.compression;
        fixture.case_count = 1000000;
        fixture.records.resize(1);
        // The termination record comes from a patch of its own, so that it can lie far behind the
        // variable record.
        fixture.terminated = false;
        Bytes head = BuildSav(fixture);
        std::vector<Patch> patches = {{0, head},
                                      {c.termination, {0xE7, 0x03, 0, 0, 0, 0, 0, 0}},
                                      {size - c.tail.size(), c.tail}};
        std::string path = TempPath("four_gib_less_one_");
        ASSERT_TRUE(WriteSparse(path, size, patches)) << c.name;

        const uint64_t data_start = c.termination + 8;
        // Compressed: 4294967295 - 2 - 216 = 4294967077. Uncompressed: 4294967295 - 0 - 2684354568
        // = 1610612727, where data_start has the top bit instead.
        const uint64_t data_length = size - (uint64_t)c.tail_distance - data_start;
        const uint64_t dictionary_length = data_start - 176;
        SavAnalysis analysis;
        ASSERT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.file_size, (uint32_t)size) << c.name;
        EXPECT_EQ(analysis.data_start, (uint32_t)data_start) << c.name << " " << Hex(analysis.data_start);
        EXPECT_EQ(analysis.dictionary_length, (uint32_t)dictionary_length) << c.name;
        EXPECT_EQ(analysis.data_length, (uint32_t)data_length) << c.name;
        EXPECT_EQ(analysis.tail_distance, c.tail_distance) << c.name;
        EXPECT_EQ(analysis.variable_count, 1) << c.name;

        uint32_t crc_header = ReferenceCrc(0, 176, patches);
        uint32_t crc_dictionary = ReferenceCrc(176, dictionary_length, patches);
        uint32_t crc_data = ReferenceCrc(data_start, data_length, patches);
        EXPECT_EQ(analysis.crc_header, crc_header) << c.name << " " << Hex(analysis.crc_header);
        EXPECT_EQ(analysis.crc_dictionary, crc_dictionary) << c.name << " " << Hex(analysis.crc_dictionary);
        EXPECT_EQ(analysis.crc_data, crc_data) << c.name << " " << Hex(analysis.crc_data);

        std::string report;
        FormatReport(&analysis, path.c_str(), AppendToString, &report);
        // Only the end of the report is compared, as the path and header texts come before it. The
        // size written out here would show as -1 if printed signed.
        std::string expected_end =
            "\r\nfile size            4294967295 bytes\r\ndata are unweighted\r\n" +
            std::string(c.compression == 1 ? "data are compressed" : "data are uncompressed") +
            "\r\n\r\nCRC32 of header      " + Hex8(crc_header) + " (length: 176 bytes)" +
            "\r\nCRC32 of dictionary  " + Hex8(crc_dictionary) + " (length: " + Unsigned(dictionary_length) +
            " bytes)" + "\r\nCRC32 of data        " + Hex8(crc_data) + " (length: " + Unsigned(data_length) +
            " bytes)" + "\r\n\r\nfile offset of begin data        " + Hex8((uint32_t)data_start) +
            "\r\ndistance end data from end file  " + std::to_string(c.tail_distance) + " bytes\r\n";
        // Without this the subtraction below could wrap around and substr would throw.
        ASSERT_GE(report.size(), expected_end.size()) << c.name;
        EXPECT_EQ(report.substr(report.size() - expected_end.size()), expected_end)
            << c.name << "\ngot:\n" << ShowLineEnds(report) << "expected to end with:\n" << ShowLineEnds(expected_end);
        EXPECT_NE(report.find("\r\nnumber of cases      1000000\r\n"), std::string::npos) << c.name;
        remove(path.c_str());
    }
}

}  // namespace
