// Every number of PSPP's formats file in its print format, held against the text PSPP
// itself writes for it (SAVE TRANSLATE /TEXTOPTIONS FORMAT=VARIABLE): F, COMMA, DOT,
// DOLLAR, PCT, E, N, Z, the dates, times and date-times, WKDAY and MONTH.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "csv_cells.h"
#include "data/case_batch.h"
#include "data/values_source.h"
#include "format/print_format.h"
#include "sav_fixture.h"

namespace {

const std::string kDir = MORVANIK_VALUES_DIR "/";

TEST(PrintFormatInterop, EveryNumberReadsAsPsppWritesIt)
{
    std::vector<std::vector<std::string>> rows = CsvFileRows(kDir + "formats.csv");
    ASSERT_EQ(rows.size(), 401u);

    ValuesSource source;
    ASSERT_EQ(OpenValuesSource((kDir + "formats.sav").c_str(), &source), 0);
    ASSERT_TRUE(source.readable) << source.problem;
    const std::vector<DictionaryVariable> &variables = source.dictionary.variables;
    ASSERT_EQ(variables.size(), rows[0].size());
    CaseBatch batch;
    ASSERT_TRUE(OpenCaseBatch(&source, &batch));
    int checked = 0, wrong = 0;
    while (NextCaseBatch(&batch) > 0) {
        CaseRows cases = BatchRows(&batch);
        for (int64_t i = 0; i < cases.count; i++) {
            const std::vector<std::string> &expected = rows[(size_t)(cases.first_case + i + 1)];
            ASSERT_EQ(expected.size(), variables.size()) << "case " << cases.first_case + i + 1;
            for (size_t v = 1; v < variables.size(); v++) {
                double value = CaseNumber(&cases, i, &variables[v]);
                std::string text;
                ASSERT_TRUE(FormatNumber(value, &variables[v].print_format, &text)) << variables[v].name;
                checked++;
                if (text == expected[v])
                    continue;
                /* The first few differences tell; the count says how many. */
                if (++wrong <= 20)
                    ADD_FAILURE() << "case " << cases.first_case + i + 1 << ", " << variables[v].name << ": "
                                  << text << " / PSPP " << expected[v] << " for double " << DoubleBits(value);
            }
        }
    }
    EXPECT_EQ(batch.fault.kind, DATA_FAULT_NONE) << batch.fault.text;
    CloseCaseBatch(&batch);
    CloseValuesSource(&source);
    EXPECT_EQ(checked, 400 * 49);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
