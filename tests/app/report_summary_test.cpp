#include "Convert.h"
#include "ErrorMessage.h"
#include "FileBytes.h"
#include "ProgramFile.h"
#include "ReportRecord.h"
#include "ReportSummary.h"
#include "TextFile.h"

#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <unordered_map>

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// through the namespace of ReportRow.
void PrintTo(const ReportRow& Row, std::ostream* Out) {
    *Out << '{' << Row.Address << '|' << Row.Hits << '|' << Row.Total << '}';
}

namespace {

std::vector<ReportRow> RowsOf(const TReportSummary& Summary) {
    std::vector<ReportRow> rows;
    for (std::size_t i = 0; i < Summary.Size(); ++i) {
        rows.push_back(Summary.Row(i));
    }
    return rows;
}

// The summary as the report's lines read one by one through TextFile.
std::vector<ReportRow> LineByLine(const std::string& FileName) {
    TextFile file;
    file.Reset(FileName);
    std::vector<ReportRow> rows;
    std::vector<std::int64_t> totals;
    std::unordered_map<std::string, std::size_t> numbers;
    while (!file.Eof()) {
        const std::string address = file.ReadLine();
        const std::string length = file.ReadLine();
        const auto [At, IsNew] = numbers.try_emplace(address, rows.size());
        if (IsNew) {
            rows.push_back({address, "1", length});
            totals.push_back(TextToNumber(length));
            continue;
        }
        ReportRow& row = rows[At->second];
        totals[At->second] += TextToNumber(length);
        row.Hits = std::to_string(std::stoll(row.Hits) + 1);
        row.Total = std::to_string(totals[At->second]);
    }
    return rows;
}

class ReportTest : public testing::Test {
protected:
    std::string Report() const { return ProgramFile(Dir.path().toStdString(), ReportName); }

    // The file stays in place afterwards, so a test can summarize it again without writing it.
    std::vector<ReportRow> Summarize(const std::string& Bytes) const {
        PutBytes(Report(), Bytes);
        return RowsOf(SummarizeReport(Report()));
    }

    QTemporaryDir Dir;
};

TEST_F(ReportTest, ARecordIsTheAddressAndTheLengthEachEndedByCrLf) {
    {
        TextFile file;
        file.Rewrite(Report());
        WriteReportRecord(file, "10.0.0.7", 74);
        WriteReportRecord(file, "192.168.1.5", -5);
        WriteReportRecord(file, "a", 0);
        WriteReportRecord(file, "b", INT32_MIN);
        WriteReportRecord(file, "c", INT32_MAX);
    }
    EXPECT_EQ(GetBytes(Report()), "10.0.0.7\r\n74\r\n192.168.1.5\r\n-5\r\na\r\n0\r\n"
                                  "b\r\n-2147483648\r\nc\r\n2147483647\r\n");
}

TEST_F(ReportTest, SummaryHasOneRowPerAddressInOrderOfFirstOccurrence) {
    using Rows = std::vector<ReportRow>;
    const struct {
        const char* Name;
        std::string Bytes;
        Rows Expected;
    } cases[] = {
        {"empty file", "", {}},
        {"three records",
         "192.168.1.5\r\n100\r\n10.0.0.7\r\n60\r\n192.168.1.5\r\n40\r\n",
         {{"192.168.1.5", "2", "140"}, {"10.0.0.7", "1", "60"}}},
        {"first address again later",
         "a\r\n1\r\nb\r\n2\r\na\r\n3\r\nc\r\n4\r\na\r\n5\r\n",
         {{"a", "3", "9"}, {"b", "1", "2"}, {"c", "1", "4"}}},
        {"exact comparison",
         "10.0.0.1\r\n1\r\n10.0.0.1 \r\n2\r\n10.0.0.1\r\n3\r\n",
         {{"10.0.0.1", "2", "4"}, {"10.0.0.1 ", "1", "2"}}},
        {"odd line, new address", "a\r\n5\r\nb\r\n", {{"a", "1", "5"}, {"b", "1", ""}}},
        {"odd line, known address", "a\r\n5\r\na\r\n", {{"a", "2", "5"}}},
        {"length not a number, single",
         "a\r\n12x\r\nb\r\nabc\r\n",
         {{"a", "1", "12x"}, {"b", "1", "abc"}}},
        {"length not a number, counted",
         "a\r\n12x\r\na\r\n3\r\nb\r\nabc\r\nb\r\n7\r\n",
         {{"a", "2", "15"}, {"b", "2", "7"}}},
        {"single length shown as read", "a\r\n 0074\r\n", {{"a", "1", " 0074"}}},
        {"totals beyond 32 bits",
         "a\r\n2000000000\r\na\r\n2000000000\r\na\r\n2000000000\r\n",
         {{"a", "3", "6000000000"}}},
        {"lone LF line ends", "a\n1\na\n2\n", {{"a", "2", "3"}}},
        {"empty address lines", "\r\n5\r\nx\r\n1\r\n\r\n7\r\n", {{"", "2", "12"}, {"x", "1", "1"}}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Summarize(testCase.Bytes), testCase.Expected) << testCase.Name;
    }
}

// Many addresses, short and long, against the plain scan over the rows so far.
TEST_F(ReportTest, ManyAddressesKeepTheirOrderAndCounts) {
    std::string bytes;
    std::vector<ReportRow> expected;
    std::vector<std::int64_t> totals;
    std::uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        const std::uint32_t pick = (seed >> 8) % 3000;
        const std::string address = pick % 7 == 0 ? "host-with-a-long-name-" + std::to_string(pick)
                                                  : "10.0." + std::to_string(pick);
        const int size = static_cast<int>(seed % 1500);
        bytes += address + "\r\n" + std::to_string(size) + "\r\n";
        std::size_t at = 0;
        while (at < expected.size() && expected[at].Address != address) {
            ++at;
        }
        if (at == expected.size()) {
            expected.push_back({address, "0", ""});
            totals.push_back(0);
        }
        expected[at].Hits = std::to_string(std::stoll(expected[at].Hits) + 1);
        totals[at] += size;
        expected[at].Total = std::to_string(totals[at]);
    }
    EXPECT_EQ(Summarize(bytes), expected);
}

// The file is read in large blocks: wherever a block ends (inside an address,
// between CR and LF, inside a line longer than a block), the rows are those of
// reading line by line.
TEST_F(ReportTest, BlockEndsAnywhereInARecordChangeNothing) {
    const char* const ends[] = {"\r\n", "\n", "\r"};
    std::string records;
    std::uint32_t seed = 3;
    while (records.size() < (std::size_t{9} << 18)) {
        seed = seed * 1103515245 + 12345;
        records += "10.0." + std::to_string((seed >> 8) % 500) + ends[(seed >> 4) % 3] +
                   std::to_string(seed % 1500) + ends[(seed >> 6) % 3];
    }
    records += std::string(std::size_t{3} << 20, 'L') + "\r\n7\r\n10.0.1\r\n";
    for (std::size_t shift = 0; shift < 8; ++shift) {
        PutBytes(Report(), std::string(shift, 'p') + records);
        const std::vector<ReportRow> expected = LineByLine(Report());
        ASSERT_GT(expected.size(), 400u);
        EXPECT_EQ(RowsOf(SummarizeReport(Report())), expected) << "shifted by " << shift;
    }
}

TEST_F(ReportTest, RunningTheSummaryTwiceGivesTheSameRows) {
    const auto first = Summarize("a\r\n1\r\nb\r\n2\r\na\r\n3\r\n");
    EXPECT_EQ(RowsOf(SummarizeReport(Report())), first);
}

TEST_F(ReportTest, AFileThatCannotBeReadRaisesItsIoError) {
    // Each test gets a new fixture and directory, and nothing has written a report here yet.
    EXPECT_EQ(MessageOf([&] { SummarizeReport(Report()); }), "File not found");
    // Refuses root as well.
    EXPECT_EQ(MessageOf([] { SummarizeReport("/proc/sys/vm/drop_caches"); }), "File access denied");
}

} // namespace
