/*
 * Runs TextFile against real files in a fresh temporary directory, covering line ends, buffering,
 * block reads, failing opens, a full disk and special files. The fixture puts and fetches raw
 * bytes with plain streams, so what TextFile writes or reads is checked against something other
 * than itself. Failures are compared as pairs of code and message, which ErrorOf takes from the
 * raised EInOutError. Several tests go on with the same TextFile after an error, since a failed
 * call has to leave it fit to open again.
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

    // Eof is asked before each line, so an empty file gives no lines at all, not one empty line.
    std::vector<std::string> ReadAll(const std::string& Name) const {
        TextFile File;
        File.Reset(PathOf(Name));
        std::vector<std::string> Lines;
        while (!File.Eof())
            Lines.push_back(File.ReadLine());
        File.Close();
        return Lines;
    }

    // googletest builds a new fixture for each test, so every test starts in an empty directory
    // and names such as "out" can be used again.
    QTemporaryDir Dir;
};

// The code and message of the I/O error that Action raises.
template <typename F>
std::pair<int, std::string> ErrorOf(F Action) {
    // Catches EInOutError alone: an exception of another type passes through and fails the test.
    // Code 0 means that nothing was raised.
    try {
        Action();
    } catch (const EInOutError& Error) {
        return {Error.ErrorCode(), Error.Message()};
    }
    return {0, "no error"};
}

TEST_F(TextFileTest, WritesEveryLineWithCrLfAndReadsItBack) {
    // Longer than the buffer, so this one line cannot fit into it whole.
    const std::string Long(TextFile::BufferSize + 17, 'x');
    std::vector<std::string> Lines = {"10.0.0.7", "74", "", Long};
    // With their line ends these numbers come to 128890 bytes, in lines of three to seven bytes,
    // so line ends fall at many different offsets.
    for (int I = 0; I < 20000; ++I)
        Lines.push_back(std::to_string(I));
    {
        TextFile File;
        File.Rewrite(PathOf("out"));
        for (const auto& Line : Lines)
            File.WriteLine(Line);
        File.Close();
    }
    // The first three lines take 10, 4 and 2 bytes with their ends, 16 in all; the empty line is
    // its CR LF alone.
    EXPECT_EQ(Get("out").substr(0, 16), "10.0.0.7\r\n74\r\n\r\n");
    EXPECT_EQ(ReadAll("out"), Lines);
}

TEST_F(TextFileTest, RewriteEmptiesAnExistingFile) {
    Put("out", "old content\r\n");
    TextFile File;
    File.Rewrite(PathOf("out"));
    File.Close();
    EXPECT_EQ(Get("out"), "");
}

TEST_F(TextFileTest, FlushWritesOutWhileOpenAndDestructionClosesTheRest) {
    {
        TextFile File;
        File.Rewrite(PathOf("out"));
        File.WriteLine("a");
        // Still empty, because the line waits in the buffer until the flush.
        EXPECT_EQ(Get("out"), "");
        File.Flush();
        EXPECT_EQ(Get("out"), "a\r\n");
        // Neither flushed nor closed by hand: the destructor at the end of this block has to write
        // it.
        File.WriteLine("b");
    }
    EXPECT_EQ(Get("out"), "a\r\nb\r\n");
}

TEST_F(TextFileTest, TakesCrLfLoneLfAndLoneCrAsLineEnds) {
    // One byte short of the buffer size, so a CR after it sits at offset BufferSize - 1 and its LF
    // at BufferSize. The pair must count as one end although it straddles that edge.
    const std::string AtBoundary(TextFile::BufferSize - 1, 'y');
    // A CR takes a directly following LF with it, but not the other way round: "\n\r" is two ends
    // with an empty line between, and "\r\r\n" is a lone CR and then a pair. An end that closes
    // the file starts no further line.
    const struct {
        std::string Bytes;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"last without end", {"last without end"}},
        {"\r\n\r\n", {"", ""}},
        {" x \t\r\n", {" x \t"}},
        {AtBoundary + "\r\nz", {AtBoundary, "z"}},
        {AtBoundary + "\r", {AtBoundary}},
    };
    for (const auto& Case : Cases) {
        Put("in", Case.Bytes);
        EXPECT_EQ(ReadAll("in"), Case.Lines) << testing::PrintToString(Case.Bytes.substr(0, 20));
    }
}

TEST_F(TextFileTest, ReadingAtTheEndYieldsTheEmptyLine) {
    Put("in", "only\r\n");
    TextFile File;
    File.Reset(PathOf("in"));
    EXPECT_EQ(File.ReadLine(), "only");
    EXPECT_TRUE(File.Eof());
    EXPECT_EQ(File.ReadLine(), "");
}

TEST_F(TextFileTest, BlocksGiveTheBytesAsTheyStandAfterWhatLinesHaveTaken) {
    // Holds a pair, a long run over two buffers and a lone CR at the very end, all of which must
    // come through unchanged. The LF that belongs to the line "a" must not turn up in front of it.
    const std::string Rest = "b\r\n" + std::string(TextFile::BufferSize * 2, 'z') + "\r";
    Put("in", "a\r\n" + Rest);
    TextFile File;
    File.Reset(PathOf("in"));
    EXPECT_EQ(File.ReadLine(), "a");
    std::string Read;
    std::vector<char> Block(10000);
    while (const std::size_t Size = File.ReadBlock(Block.data(), Block.size()))
        Read.append(Block.data(), Size);
    EXPECT_EQ(Read, Rest);
    EXPECT_TRUE(File.Eof());
    File.Close();
    EXPECT_EQ(ErrorOf([&] { File.ReadBlock(Block.data(), Block.size()); }).first, 103);
}

TEST_F(TextFileTest, FailingOpensRaiseTheirCodeAndMessage) {
    Put("plain", "x");
    const std::string TooLong = PathOf(std::string(300, 'n'));
    using Result = std::pair<int, std::string>;
    // One object takes all the failing opens, so each must leave it closed and ready for the next.
    TextFile File;
    EXPECT_EQ(ErrorOf([&] { File.Reset(PathOf("missing")); }), Result(2, "File not found"));
    EXPECT_EQ(ErrorOf([&] { File.Rewrite(PathOf("no/such/dir")); }), Result(2, "File not found"));
    EXPECT_EQ(ErrorOf([&] { File.Rewrite(TooLong); }), Result(3, "Invalid filename"));
    // Permission bits do not stop root; these kernel files refuse root too.
    EXPECT_EQ(ErrorOf([&] { File.Rewrite("/proc/sys/kernel/ostype"); }),
              Result(5, "File access denied"));
    EXPECT_EQ(ErrorOf([&] { File.Reset("/proc/sys/vm/drop_caches"); }),
              Result(5, "File access denied"));
    // Codes without a text of their own keep the system's number: 20 for a path that leads through
    // a plain file, 21 for a directory.
    EXPECT_EQ(ErrorOf([&] { File.Reset(PathOf("plain/under")); }), Result(20, "I/O error 20"));
    EXPECT_EQ(ErrorOf([&] { File.Reset(Dir.path().toStdString()); }), Result(21, "I/O error 21"));
    EXPECT_FALSE(File.IsOpen());
}

TEST_F(TextFileTest, OpeningBeyondTheDescriptorLimitIsTooManyOpenFiles) {
    Put("in", "x");
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Old), 0);
    // dup returns the lowest free descriptor, and the limit is one above the highest number
    // allowed. If 0 to 4 are open, it gives 5, and a limit of 5 keeps those open but leaves no
    // number for the next open.
    const int Lowest = dup(0);
    ASSERT_GE(Lowest, 0);
    close(Lowest);
    rlimit Tight = Old;
    Tight.rlim_cur = static_cast<rlim_t>(Lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Tight), 0);
    TextFile File;
    // Looked at only once the limit is back: the sanitizers need descriptors to inspect it.
    std::exception_ptr Raised;
    try {
        File.Reset(PathOf("in"));
    } catch (...) {
        Raised = std::current_exception();
    }
    // No assertion stands between the two setrlimit calls that could leave the test early, as the
    // low limit would then stay for the whole process.
    setrlimit(RLIMIT_NOFILE, &Old);
    // Rethrown here so that ErrorOf can take it apart. Without the check for null, a Reset that
    // succeeded would lead to undefined behaviour instead of a plain mismatch.
    EXPECT_EQ(ErrorOf([&] {
                  if (Raised)
                      std::rethrow_exception(Raised);
              }),
              std::make_pair(4, std::string("Too many open files")));
}

TEST_F(TextFileTest, AFullDiskShowsAtTheFlushAndAtTheClose) {
    // Declared before File and so destroyed after it: the file is closed while the disk object
    // still lives.
    const SmallTmpfs Disk(16 * 1024);
    if (!Disk.Mounted())
        GTEST_SKIP() << Disk.WhyNot();
    ASSERT_TRUE(Disk.Fill());
    const std::string Full = Disk.Path() + "/out";
    TextFile File;
    File.Rewrite(Full);
    // Raises nothing, as the line only goes into the buffer.
    File.WriteLine("buffered");
    EXPECT_EQ(ErrorOf([&] { File.Flush(); }), std::make_pair(101, std::string("Disk full")));
    // The unwritten line is kept, so the close fails as well and still closes.
    EXPECT_EQ(ErrorOf([&] { File.Close(); }), std::make_pair(101, std::string("Disk full")));
    EXPECT_FALSE(File.IsOpen());

    File.Rewrite(Full);
    // Two such lines with their ends need BufferSize + 4 bytes, so the second WriteLine has to
    // write out and meets the full disk without any flush.
    const std::string Block(TextFile::BufferSize / 2, 'b');
    File.WriteLine(Block);
    EXPECT_EQ(ErrorOf([&] { File.WriteLine(Block); }).first, 101);
}

// The report and the text exports open their files here. Each action runs in a
// child with a time limit: a FIFO would hold it in open() for ever, and
// /dev/zero would read until memory runs out.
TEST_F(TextFileTest, SpecialFilesAreNeitherWaitedOnNorReplaced) {
    using namespace std::chrono_literals;
    const std::string Denied = "File access denied";
    // The expected message for reading and for rewriting. They differ for the dangling link, whose
    // target Rewrite must not create, and for the read-only file, which can still be read.
    const struct {
        TSpecial Kind;
        std::string Reset;
        std::string Rewrite;
    } Cases[] = {
        {TSpecial::Fifo, Denied, Denied},
        {TSpecial::DevZero, Denied, Denied},
        {TSpecial::Directory, "I/O error 21", "I/O error 21"},
        {TSpecial::DanglingLink, "File not found", Denied},
        {TSpecial::ReadOnly, "no error", Denied},
    };
    const std::string Name = PathOf("report.data");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Kind));
        // Clears away the previous case's special file; the directory comes back under the same
        // path, so Name stays valid.
        std::filesystem::remove_all(Dir.path().toStdString());
        std::filesystem::create_directory(Dir.path().toStdString());
        MakeSpecial(Case.Kind, Name);
        const std::string Before = WhatIsAt(Name);
        const auto ReadWhole = [&] {
            TextFile File;
            File.Reset(Name);
            while (!File.Eof())
                File.ReadLine();
        };
        EXPECT_EQ(MessageWithin(2s, ReadWhole), Case.Reset);
        EXPECT_EQ(MessageWithin(2s, [&] { TextFile().Rewrite(Name); }), Case.Rewrite);
        // A refused Rewrite must not have removed, emptied or replaced what was there.
        EXPECT_EQ(WhatIsAt(Name), Before);
    }
}

// Writing a new file and renaming it over the old name would fail here: it would replace the link
// and could lose the mode.
TEST_F(TextFileTest, RewriteKeepsTheFilesModeAndItsLink) {
    Put("target", "old content\r\n");
    ASSERT_EQ(::chmod(PathOf("target").c_str(), 0640), 0);
    std::filesystem::create_symlink("target", PathOf("link"));
    TextFile File;
    File.Rewrite(PathOf("link"));
    File.WriteLine("new");
    File.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link")));
    EXPECT_EQ(Get("target"), "new\r\n");
    EXPECT_EQ(std::filesystem::status(PathOf("target")).permissions(),
              std::filesystem::perms(0640));
}

// The codes tell the cases apart: 103 for a file that is not open, 104 for reading one opened to
// write, 105 for writing one opened to read.
TEST_F(TextFileTest, OperationsOnAClosedFileOrAgainstItsDirectionFail) {
    Put("in", "x\r\n");
    TextFile File;
    EXPECT_EQ(ErrorOf([&] { File.WriteLine("x"); }).first, 103);
    EXPECT_EQ(ErrorOf([&] { File.Close(); }).second, "I/O error 103");
    File.Reset(PathOf("in"));
    EXPECT_EQ(ErrorOf([&] { File.WriteLine("x"); }).first, 105);
    // Follows the Reset without a Close, so opening anew must also work on a file that is still
    // open.
    File.Rewrite(PathOf("out"));
    EXPECT_EQ(ErrorOf([&] { File.ReadLine(); }).first, 104);
}

} // namespace
