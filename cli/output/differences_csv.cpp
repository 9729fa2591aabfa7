/*
 * Collects rows in memory and writes them to a file in large blocks. Open comes first, Take adds a
 * row per difference, and Close writes the rest and tells whether every write succeeded.
 */
#include "output/differences_csv.h"

#include <errno.h>
#include <string.h>

#include "csv_record.h"
#include "platform/file_system.h"

/* Rows wait in memory up to this many bytes before they are written. */
enum { DIFFERENCES_BUFFER_BYTES = 1 << 20 };

static const char kHeader[] = "case_a,case_b,key,variable,a,b,a_raw,b_raw\r\n";

bool DifferencesCsv::Open(const std::string &path, std::string *error)
{
    file_ = OpenUtf8File(path.c_str(), "wb");
    if (file_ == NULL) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    buffer_.reserve(DIFFERENCES_BUFFER_BYTES + DIFFERENCES_BUFFER_BYTES / 4);
    // The header waits in the buffer like a row, so a compare without differences still leaves a
    // file with its column names.
    buffer_ = std::string(kUtf8ByteOrderMark) + kHeader;
    return true;
}

void DifferencesCsv::Flush()
{
    // A short write sets failed_, which stays set until Close returns it; the buffer is emptied
    // either way.
    if (file_ != NULL && !buffer_.empty() && fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
}

void DifferencesCsv::Take(const ValueDifference &difference)
{
    buffer_ += std::to_string(difference.case_number);
    buffer_ += ',';
    buffer_ += std::to_string(difference.case_number_b);
    const std::string *texts[] = {&difference.key,    &difference.variable, &difference.value[0],
                                  &difference.value[1], &difference.raw[0], &difference.raw[1]};
    for (const std::string *text : texts) {
        buffer_ += ',';
        AppendCsvCell(&buffer_, InertCell(*text));
    }
    buffer_ += "\r\n";
    if (buffer_.size() >= DIFFERENCES_BUFFER_BYTES)
        Flush();
}

bool DifferencesCsv::Close()
{
    Flush();
    // fclose may still write bytes that stdio holds, so its failure counts too.
    if (file_ != NULL && fclose(file_) != 0)
        failed_ = true;
    file_ = NULL;
    return !failed_;
}

DifferencesCsv::~DifferencesCsv()
{
    if (file_ != NULL)
        fclose(file_);
}
