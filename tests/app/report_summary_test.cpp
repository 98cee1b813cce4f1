/*
 * Checks the report file from both ends: the bytes a record is written as, and the summary that
 * groups records by address into hits and totals. The fixture keeps the report in a temporary
 * directory of its own, and most tests write raw bytes there, summarize the file and compare the
 * rows as a vector. Expected rows are literals for small inputs; for large ones they come from a
 * linear scan or from a slower reader that takes one line at a time.
 */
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
    std::vector<ReportRow> Rows;
    for (std::size_t I = 0; I < Summary.Size(); ++I)
        Rows.push_back(Summary.Row(I));
    return Rows;
}

// The summary as the report's lines read one by one through TextFile.
std::vector<ReportRow> LineByLine(const std::string& FileName) {
    TextFile File;
    File.Reset(FileName);
    std::vector<ReportRow> Rows;
    std::vector<std::int64_t> Totals;
    std::unordered_map<std::string, std::size_t> Numbers;
    while (!File.Eof()) {
        const std::string Address = File.ReadLine();
        const std::string Length = File.ReadLine();
        // Rows.size() is the index the new row is about to get. For a known address try_emplace
        // changes nothing and At gives the index of its existing row.
        const auto [At, IsNew] = Numbers.try_emplace(Address, Rows.size());
        if (IsNew) {
            // A first record shows its length as read, even if that is no plain number, so the sum
            // is kept apart in Totals and replaces the text only from the second hit on.
            Rows.push_back({Address, "1", Length});
            Totals.push_back(TextToNumber(Length));
            continue;
        }
        ReportRow& Row = Rows[At->second];
        Totals[At->second] += TextToNumber(Length);
        Row.Hits = std::to_string(std::stoll(Row.Hits) + 1);
        Row.Total = std::to_string(Totals[At->second]);
    }
    return Rows;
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
        // There is no explicit close: the end of this scope destroys the TextFile and so finishes
        // the file before its bytes are read back.
        TextFile File;
        File.Rewrite(Report());
        WriteReportRecord(File, "10.0.0.7", 74);
        WriteReportRecord(File, "192.168.1.5", -5);
        WriteReportRecord(File, "a", 0);
        WriteReportRecord(File, "b", INT32_MIN);
        WriteReportRecord(File, "c", INT32_MAX);
    }
    EXPECT_EQ(GetBytes(Report()), "10.0.0.7\r\n74\r\n192.168.1.5\r\n-5\r\na\r\n0\r\n"
                                  "b\r\n-2147483648\r\nc\r\n2147483647\r\n");
}

TEST_F(ReportTest, SummaryHasOneRowPerAddressInOrderOfFirstOccurrence) {
    using Rows = std::vector<ReportRow>;
    // An address seen once shows its length text untouched, so " 0074" stays as it is. From the
    // second record on the total is a computed sum in which a length counts by its leading digits:
    // "12x" and 3 give 15, "abc" and 7 give 7. A missing last length still counts as a hit but
    // adds nothing.
    const struct {
        const char* Name;
        std::string Bytes;
        Rows Expected;
    } Cases[] = {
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
    for (const auto& Case : Cases)
        EXPECT_EQ(Summarize(Case.Bytes), Case.Expected) << Case.Name;
}

// Many addresses, short and long, against the plain scan over the rows so far.
TEST_F(ReportTest, ManyAddressesKeepTheirOrderAndCounts) {
    std::string Bytes;
    std::vector<ReportRow> Expected;
    std::vector<std::int64_t> Totals;
    // The fixed seed and the wrapping 32-bit arithmetic give the same records on each run.
    std::uint32_t Seed = 7;
    for (int I = 0; I < 20000; ++I) {
        Seed = Seed * 1103515245 + 12345;
        // The low bits of such a generator repeat after short periods, so the pick is taken from
        // bit 8 upwards.
        const std::uint32_t Pick = (Seed >> 8) % 3000;
        // Long names have at least 23 characters and the others at most 9, so keys both within and
        // beyond the usual inline storage of std::string occur.
        const std::string Address = Pick % 7 == 0 ? "host-with-a-long-name-" + std::to_string(Pick)
                                                  : "10.0." + std::to_string(Pick);
        const int Size = static_cast<int>(Seed % 1500);
        Bytes += Address + "\r\n" + std::to_string(Size) + "\r\n";
        std::size_t At = 0;
        while (At < Expected.size() && Expected[At].Address != Address)
            ++At;
        if (At == Expected.size()) {
            // The zero hits and the empty total are placeholders, filled in by the lines below for
            // new and known addresses alike.
            Expected.push_back({Address, "0", ""});
            Totals.push_back(0);
        }
        Expected[At].Hits = std::to_string(std::stoll(Expected[At].Hits) + 1);
        Totals[At] += Size;
        Expected[At].Total = std::to_string(Totals[At]);
    }
    EXPECT_EQ(Summarize(Bytes), Expected);
}

// The file is read in large blocks: wherever a block ends (inside an address,
// between CR and LF, inside a line longer than a block), the rows are those of
// reading line by line.
TEST_F(ReportTest, BlockEndsAnywhereInARecordChangeNothing) {
    const char* const Ends[] = {"\r\n", "\n", "\r"};
    std::string Records;
    std::uint32_t Seed = 3;
    // 9 << 18 is 2,359,296 bytes. The two lines of a record choose their ends from different bits
    // of the seed, so the ends mix within a record. Neither line is ever empty, so a lone CR is
    // never followed by an LF that would merge with it.
    while (Records.size() < (std::size_t{9} << 18)) {
        Seed = Seed * 1103515245 + 12345;
        Records += "10.0." + std::to_string((Seed >> 8) % 500) + Ends[(Seed >> 4) % 3] +
                   std::to_string(Seed % 1500) + Ends[(Seed >> 6) % 3];
    }
    // Adds a single address line of 3 MiB, longer than all the records before it, and then an
    // address with no length, so that the file ends in the middle of a record.
    Records += std::string(std::size_t{3} << 20, 'L') + "\r\n7\r\n10.0.1\r\n";
    // Each added byte moves all records by one against the block ends. The prefix also becomes
    // part of the first address, which is why the expected rows are read anew for each shift.
    for (std::size_t Shift = 0; Shift < 8; ++Shift) {
        PutBytes(Report(), std::string(Shift, 'p') + Records);
        const std::vector<ReportRow> Expected = LineByLine(Report());
        // At most 500 short addresses can occur; asking for more than 400 rows keeps two nearly
        // empty results from passing as equal.
        ASSERT_GT(Expected.size(), 400u);
        EXPECT_EQ(RowsOf(SummarizeReport(Report())), Expected) << "shifted by " << Shift;
    }
}

TEST_F(ReportTest, RunningTheSummaryTwiceGivesTheSameRows) {
    const auto First = Summarize("a\r\n1\r\nb\r\n2\r\na\r\n3\r\n");
    EXPECT_EQ(RowsOf(SummarizeReport(Report())), First);
}

TEST_F(ReportTest, AFileThatCannotBeReadRaisesItsIoError) {
    // Each test gets a new fixture and directory, and nothing has written a report here yet.
    EXPECT_EQ(MessageOf([&] { SummarizeReport(Report()); }), "File not found");
    // Refuses root as well.
    EXPECT_EQ(MessageOf([] { SummarizeReport("/proc/sys/vm/drop_caches"); }), "File access denied");
}

} // namespace
