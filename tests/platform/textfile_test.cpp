/*
 * Checks TextFile on real files: lines and records going out, lines and raw blocks coming in, and
 * the code and message of each failure. Written lines collect in a buffer and reach the file at a
 * flush, at the close or when the buffer overflows, so a full disk shows at those points and not
 * at the open. The fixture's Put and Get bypass TextFile, which lets a test set or see the exact
 * bytes. The disk tests use a small tmpfs and are skipped where it cannot be mounted.
 */
#include "Errors.h"
#include "FileBytes.h"
#include "SmallTmpfs.h"
#include "SpecialFiles.h"
#include "TextFile.h"
#include "WithinTime.h"

#include <QTemporaryDir>
#include <chrono>
#include <exception>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

class TextFileTest : public testing::Test {
protected:
    std::string PathOf(const std::string& Name) const {
        return Dir.path().toStdString() + "/" + Name;
    }

    void Put(const std::string& Name, const std::string& Bytes) const {
        PutBytes(PathOf(Name), Bytes);
    }

    std::string Get(const std::string& Name) const { return GetBytes(PathOf(Name)); }

    std::vector<std::string> ReadAll(const std::string& Name) const {
        TextFile file;
        file.Reset(PathOf(Name));
        std::vector<std::string> lines;
        // Eof has to be asked before each line: ReadLine at the end gives an empty string and no
        // error, so an empty file would otherwise seem to hold one empty line.
        while (!file.Eof()) {
            lines.push_back(file.ReadLine());
        }
        file.Close();
        return lines;
    }

    // Each test has its own fixture object and so its own directory, which goes with it.
    QTemporaryDir Dir;
};

// The code and message of the I/O error that Action raises.
template <typename F>
std::pair<int, std::string> ErrorOf(F Action) {
    // Only EInOutError is turned into a result; another exception passes through and fails the
    // test. An action that raises nothing gives code 0.
    try {
        Action();
    } catch (const EInOutError& error) {
        return {error.ErrorCode(), error.Message()};
    }
    return {0, "no error"};
}

TEST_F(TextFileTest, WritesEveryLineWithCrLfAndReadsItBack) {
    // Longer than the buffer, so this line cannot be written or read in one bufferful. The 20000
    // numbers after it add 128890 bytes with their line ends.
    const std::string longLine(TextFile::BufferSize + 17, 'x');
    std::vector<std::string> lines = {"10.0.0.7", "74", "", longLine};
    for (int i = 0; i < 20000; ++i) {
        lines.push_back(std::to_string(i));
    }
    {
        TextFile file;
        file.Rewrite(PathOf("out"));
        for (const auto& line : lines) {
            file.WriteLine(line);
        }
        file.Close();
    }
    // The 16 bytes are 10 for the address, 4 for "74" and 2 for the empty line, each with its CR
    // LF.
    EXPECT_EQ(Get("out").substr(0, 16), "10.0.0.7\r\n74\r\n\r\n");
    EXPECT_EQ(ReadAll("out"), lines);
}

TEST_F(TextFileTest, RewriteEmptiesAnExistingFile) {
    Put("out", "old content\r\n");
    TextFile file;
    file.Rewrite(PathOf("out"));
    file.Close();
    EXPECT_EQ(Get("out"), "");
}

TEST_F(TextFileTest, FlushWritesOutWhileOpenAndDestructionClosesTheRest) {
    {
        TextFile file;
        file.Rewrite(PathOf("out"));
        file.WriteLine("a");
        // The line is still in the buffer, so the file is empty until the flush.
        EXPECT_EQ(Get("out"), "");
        file.Flush();
        EXPECT_EQ(Get("out"), "a\r\n");
        file.WriteLine("b");
    }
    EXPECT_EQ(Get("out"), "a\r\nb\r\n");
}

TEST_F(TextFileTest, TakesCrLfLoneLfAndLoneCrAsLineEnds) {
    // One byte short of the buffer, so a CR after it is the last byte of the first bufferful and
    // the LF the first of the next. The two must still count as one line end. In the last case
    // nothing follows the CR at all.
    const std::string atBoundary(TextFile::BufferSize - 1, 'y');
    const struct {
        std::string Bytes;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"last without end", {"last without end"}},
        {"\r\n\r\n", {"", ""}},
        {" x \t\r\n", {" x \t"}},
        {atBoundary + "\r\nz", {atBoundary, "z"}},
        {atBoundary + "\r", {atBoundary}},
    };
    // Only a CR directly followed by an LF makes a pair. In "a\n\rb" the LF ends "a" and the CR
    // ends an empty line; in "a\r\r\nb" the first CR ends "a" and the pair ends the empty line.
    for (const auto& testCase : cases) {
        Put("in", testCase.Bytes);
        EXPECT_EQ(ReadAll("in"), testCase.Lines)
            << testing::PrintToString(testCase.Bytes.substr(0, 20));
    }
}

TEST_F(TextFileTest, ReadingAtTheEndYieldsTheEmptyLine) {
    Put("in", "only\r\n");
    TextFile file;
    file.Reset(PathOf("in"));
    EXPECT_EQ(file.ReadLine(), "only");
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.ReadLine(), "");
}

TEST_F(TextFileTest, BlocksGiveTheBytesAsTheyStandAfterWhatLinesHaveTaken) {
    // Starts with a line end, spans more than two buffers and ends in a lone CR, so any conversion
    // of line ends would show. ReadLine has already filled the buffer by the time blocks are read,
    // and ReadBlock must hand out what is left there first.
    const std::string rest = "b\r\n" + std::string(TextFile::BufferSize * 2, 'z') + "\r";
    Put("in", "a\r\n" + rest);
    TextFile file;
    file.Reset(PathOf("in"));
    EXPECT_EQ(file.ReadLine(), "a");
    std::string read;
    std::vector<char> block(10000);
    // A block may come back shorter than asked for, so only size bytes are taken; 0 means the end.
    while (const std::size_t size = file.ReadBlock(block.data(), block.size())) {
        read.append(block.data(), size);
    }
    EXPECT_EQ(read, rest);
    EXPECT_TRUE(file.Eof());
    file.Close();
    EXPECT_EQ(ErrorOf([&] { file.ReadBlock(block.data(), block.size()); }).first, 103);
}

TEST_F(TextFileTest, FailingOpensRaiseTheirCodeAndMessage) {
    Put("plain", "x");
    // A name of 300 characters is over the 255 bytes that Linux file systems usually allow for one
    // name.
    const std::string tooLong = PathOf(std::string(300, 'n'));
    using Result = std::pair<int, std::string>;
    TextFile file;
    // The same object is used for all the failing opens: each must leave it closed and fit for the
    // next one.
    EXPECT_EQ(ErrorOf([&] { file.Reset(PathOf("missing")); }), Result(2, "File not found"));
    EXPECT_EQ(ErrorOf([&] { file.Rewrite(PathOf("no/such/dir")); }), Result(2, "File not found"));
    EXPECT_EQ(ErrorOf([&] { file.Rewrite(tooLong); }), Result(3, "Invalid filename"));
    // Permission bits do not stop root; these kernel files refuse root too.
    EXPECT_EQ(ErrorOf([&] { file.Rewrite("/proc/sys/kernel/ostype"); }),
              Result(5, "File access denied"));
    EXPECT_EQ(ErrorOf([&] { file.Reset("/proc/sys/vm/drop_caches"); }),
              Result(5, "File access denied"));
    // Errors without a text of their own keep the system's number: 20 is ENOTDIR, as "plain" is a
    // file, and 21 is EISDIR.
    EXPECT_EQ(ErrorOf([&] { file.Reset(PathOf("plain/under")); }), Result(20, "I/O error 20"));
    EXPECT_EQ(ErrorOf([&] { file.Reset(Dir.path().toStdString()); }), Result(21, "I/O error 21"));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, OpeningBeyondTheDescriptorLimitIsTooManyOpenFiles) {
    Put("in", "x");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free descriptor, and that number becomes the limit. If 0 to 4 are in
    // use it returns 5, and a limit of 5 allows only 0 to 4, so the next open must fail.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight = old;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    TextFile file;
    // Looked at only once the limit is back: the sanitizers need descriptors to inspect it.
    std::exception_ptr raised;
    try {
        file.Reset(PathOf("in"));
    } catch (...) {
        raised = std::current_exception();
    }
    setrlimit(RLIMIT_NOFILE, &old);
    // Raises the kept exception again so that ErrorOf can take it apart. If the open succeeded,
    // nothing is raised and the result is code 0.
    EXPECT_EQ(ErrorOf([&] {
                  if (raised)
                      std::rethrow_exception(raised);
              }),
              std::make_pair(4, std::string("Too many open files")));
}

TEST_F(TextFileTest, AFullDiskShowsAtTheFlushAndAtTheClose) {
    const SmallTmpfs disk(16 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    ASSERT_TRUE(disk.Fill());
    const std::string full = disk.Path() + "/out";
    TextFile file;
    // The open still succeeds on the full disk, since an empty file needs no room for data.
    file.Rewrite(full);
    file.WriteLine("buffered");
    EXPECT_EQ(ErrorOf([&] { file.Flush(); }), std::make_pair(101, std::string("Disk full")));
    // The unwritten line is kept, so the close fails as well and still closes.
    EXPECT_EQ(ErrorOf([&] { file.Close(); }), std::make_pair(101, std::string("Disk full")));
    EXPECT_FALSE(file.IsOpen());

    file.Rewrite(full);
    // One such line fits the buffer, but two of them with their line ends exceed it, so the second
    // WriteLine has to write to the disk and meets the error itself.
    const std::string block(TextFile::BufferSize / 2, 'b');
    file.WriteLine(block);
    EXPECT_EQ(ErrorOf([&] { file.WriteLine(block); }).first, 101);
}

// Records of one to three lines and of uneven lengths, so that a write cut
// short by the disk ends anywhere inside one.
std::vector<std::vector<std::string>> SomeRecords(int Count) {
    std::vector<std::vector<std::string>> records;
    for (int i = 0; i < Count; ++i) {
        std::vector<std::string> lines{"10.0." + std::to_string(i / 256) + "." +
                                       std::to_string(i % 256)};
        for (int line = 0; line < i % 3; ++line) {
            lines.emplace_back(static_cast<std::size_t>(i % 17), 'x');
        }
        records.push_back(lines);
    }
    return records;
}

void WriteAllOf(TextFile& File, const std::vector<std::vector<std::string>>& Records) {
    for (const auto& lines : Records) {
        // WriteRecord is given its lines as a braced list, so each length needs its own call. The
        // last branch takes three lines for granted: Records must hold one to three lines each.
        if (lines.size() == 1) {
            File.WriteLine(lines[0]);
        } else if (lines.size() == 2) {
            File.WriteRecord({lines[0], lines[1]});
        } else {
            File.WriteRecord({lines[0], lines[1], lines[2]});
        }
    }
}

// Whether Bytes are the first whole records of Records, and nothing more.
bool WholeRecordsOf(const std::string& Bytes,
                    const std::vector<std::vector<std::string>>& Records) {
    std::string whole;
    for (const auto& lines : Records) {
        // Compares at each record boundary, before the next record is added. Empty Bytes match at
        // once, as no records at all; bytes that stop inside a record never match.
        if (whole == Bytes) {
            return true;
        }
        for (const auto& line : lines) {
            whole += line + "\r\n";
        }
    }
    return whole == Bytes;
}

// A full disk cuts the file back to the end of its last whole record, at the
// flush and at the close; records that got out whole stay, and the others are
// kept until there is room again.
TEST_F(TextFileTest, AFullDiskLeavesWholeRecordsOnly) {
    // The 16 KiB of ballast leave at most 16 KiB of this disk. The records come to 23633 bytes, so
    // they fail beside the ballast and fit once it is gone.
    const SmallTmpfs disk(32 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    const std::string name = disk.Path() + "/out";
    const std::string ballast = disk.Path() + "/ballast";
    const auto records = SomeRecords(1100);
    std::string all;
    for (const auto& lines : records) {
        for (const auto& line : lines) {
            all += line + "\r\n";
        }
    }
    // More than the disk leaves beside the ballast, less than all of it.
    ASSERT_GT(all.size(), 20u * 1024);
    ASSERT_LT(all.size(), 28u * 1024);
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose);
        // The output of the round before goes first, because the ballast would not fit beside it.
        std::filesystem::remove(name);
        PutBytes(ballast, std::string(16 * 1024, 'b'));
        TextFile file;
        file.Rewrite(name);
        // No error is expected from the writes themselves; it must come from the flush or the
        // close that follows.
        WriteAllOf(file, records);
        EXPECT_EQ(ErrorOf([&] { atClose ? file.Close() : file.Flush(); }),
                  std::make_pair(101, std::string("Disk full")));
        const std::string kept = GetBytes(name);
        EXPECT_TRUE(WholeRecordsOf(kept, records)) << kept.size();
        // Close to what the ballast leaves free, so cutting back may drop the broken record but
        // not whole ones before it.
        EXPECT_GT(kept.size(), 12u * 1024);
        std::filesystem::remove(ballast);
        // A failed flush leaves the file open with the remaining records, and the close writes
        // them now that there is room. After a failed close there is nothing left to try again.
        if (!atClose) {
            file.Close();
            EXPECT_EQ(GetBytes(name), all);
        }
        EXPECT_FALSE(file.IsOpen());
    }

    // A record larger than the buffer goes out whole or not at all.
    std::filesystem::remove(name);
    PutBytes(ballast, std::string(16 * 1024, 'b'));
    TextFile file;
    file.Rewrite(name);
    file.WriteLine("first");
    // Puts one whole record on the disk, to which the failing write must cut the file back.
    file.Flush();
    // Must be more than the room beside the ballast for the write to fail. Unlike buffered records
    // this one is not kept after the failure: the final content has only "first" and "last".
    const std::string huge(TextFile::BufferSize + 17, 'h');
    EXPECT_EQ(ErrorOf([&] { file.WriteRecord({"head", huge}); }).first, 101);
    EXPECT_EQ(GetBytes(name), "first\r\n");
    file.WriteLine("last");
    std::filesystem::remove(ballast);
    file.Close();
    EXPECT_EQ(GetBytes(name), "first\r\nlast\r\n");
}

// The report and the text exports open their files here. Each action runs in a
// child with a time limit: a FIFO would hold it in open() for ever, and
// /dev/zero would read until memory runs out.
TEST_F(TextFileTest, SpecialFilesAreNeitherWaitedOnNorReplaced) {
    using namespace std::chrono_literals;
    const std::string denied = "File access denied";
    // The messages expected from opening to read and to rewrite. For a dangling link, reading
    // finds no file, and rewriting is refused instead of creating the link's target.
    const struct {
        TSpecial Kind;
        std::string Reset;
        std::string Rewrite;
    } cases[] = {
        {TSpecial::Fifo, denied, denied},
        {TSpecial::DevZero, denied, denied},
        {TSpecial::Directory, "I/O error 21", "I/O error 21"},
        {TSpecial::DanglingLink, "File not found", denied},
        {TSpecial::ReadOnly, "no error", denied},
    };
    const std::string name = PathOf("report.data");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.Kind));
        // Clears away the special file of the case before, then makes the directory again under
        // the same path, which Dir still refers to.
        std::filesystem::remove_all(Dir.path().toStdString());
        std::filesystem::create_directory(Dir.path().toStdString());
        MakeSpecial(testCase.Kind, name);
        const std::string before = WhatIsAt(name);
        // Reads to the end, not just the first line, so that an endless source would run into the
        // time limit.
        const auto readWhole = [&] {
            TextFile file;
            file.Reset(name);
            while (!file.Eof()) {
                file.ReadLine();
            }
        };
        EXPECT_EQ(MessageWithin(2s, readWhole), testCase.Reset);
        EXPECT_EQ(MessageWithin(2s, [&] { TextFile().Rewrite(name); }), testCase.Rewrite);
        EXPECT_EQ(WhatIsAt(name), before);
    }
}

TEST_F(TextFileTest, RewriteKeepsTheFilesModeAndItsLink) {
    // Rewrite has to empty the existing file and not put a new one in its place: that would lose
    // the mode 0640 or turn the link into a plain file.
    Put("target", "old content\r\n");
    ASSERT_EQ(::chmod(PathOf("target").c_str(), 0640), 0);
    // The target is a relative name, which is resolved from the directory of the link.
    std::filesystem::create_symlink("target", PathOf("link"));
    TextFile file;
    file.Rewrite(PathOf("link"));
    file.WriteLine("new");
    file.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link")));
    EXPECT_EQ(Get("target"), "new\r\n");
    EXPECT_EQ(std::filesystem::status(PathOf("target")).permissions(),
              std::filesystem::perms(0640));
}

TEST_F(TextFileTest, OperationsOnAClosedFileOrAgainstItsDirectionFail) {
    Put("in", "x\r\n");
    TextFile file;
    // The codes tell the cases apart: 103 for a file that is not open, 105 for writing to one
    // opened for reading, and 104 for reading from one opened for writing.
    EXPECT_EQ(ErrorOf([&] { file.WriteLine("x"); }).first, 103);
    EXPECT_EQ(ErrorOf([&] { file.Close(); }).second, "I/O error 103");
    file.Reset(PathOf("in"));
    EXPECT_EQ(ErrorOf([&] { file.WriteLine("x"); }).first, 105);
    // The file is still open for reading here; Rewrite has to cope with that without a Close in
    // between.
    file.Rewrite(PathOf("out"));
    EXPECT_EQ(ErrorOf([&] { file.ReadLine(); }).first, 104);
}

} // namespace
