// The list's export files, read back as bytes or with independent readers.
#include "CommandOutput.h"
#include "ErrorMessage.h"
#include "Errors.h"
#include "ExportCsv.h"
#include "ExportDocx.h"
#include "ExportHtml.h"
#include "ExportXlsx.h"
#include "FileBytes.h"
#include "SmallTmpfs.h"
#include "SpecialFiles.h"
#include "WithinTime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::string>; // caption first, then the sub-items
using Key = std::pair<int, int>;        // row, column

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("advlistview_export_" + std::to_string(getpid()));
        fs::create_directories(Dir);
        Columns = {{"S", 20}, {"IO", 50}, {"Data", 75, TColumnAlign::Left, TCellDecoding::Latin1}};
    }
    void TearDown() override { fs::remove_all(Dir); }

    void Add(const Cells& Row) {
        Rows.AppendRow(Row.front());
        for (std::size_t i = 1; i < Row.size(); ++i) {
            Rows.AppendSubItem(Row[i]);
        }
    }

    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

    static std::string Read(const std::string& File) {
        std::ifstream in(File, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Runs a reader with Debian's python3, whose packages hold the readers, over
    // the file; it prints "row column type hex" per cell, and counts as rows -1
    // (rows), -2 (columns) and -3 (tables) with the count in the column field.
    std::map<std::pair<int, int>, std::pair<std::string, std::string>>
    ReadBack(const std::string& Script, const std::string& File) const {
        const std::string scriptFile = Path("reader.py");
        std::ofstream(scriptFile) << Script;
        std::istringstream lines(
            CommandOutput("/usr/bin/python3 " + scriptFile + " '" + File + "'"));
        std::map<std::pair<int, int>, std::pair<std::string, std::string>> found;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int row = 0, column = 0;
            std::string type, hex;
            EXPECT_TRUE(fields >> row >> column >> type >> hex) << "reader said: " << line;
            std::string text;
            for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
                text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            }
            found[Key(row, column)] = {type, text};
        }
        return found;
    }

    fs::path Dir;
    TListRows Rows;
    std::vector<TListColumn> Columns;
};

// openpyxl counts rows and columns from 1, hence the - 1. Cells without a value are not printed,
// and the data type tells a text, "s", from a number or a formula. The file is passed opened
// because openpyxl judges a path by its extension, and the tests also write files without one.
const char* const XlsxReader = R"(import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).worksheets[0]
print(-1, ws.max_row, "rows", "-")
print(-2, ws.max_column, "columns", "-")
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print(c.row - 1, c.column - 1, c.data_type, str(c.value).encode().hex() or "-")
)";

// Unlike the workbook reader this one prints empty cells too, as "-". The type is a fixed "s",
// since a Word table holds only text.
const char* const DocxReader = R"(import sys, docx
d = docx.Document(sys.argv[1])
print(-3, len(d.tables), "tables", "-")
for t in d.tables:
    print(-1, len(t.rows), "rows", "-")
    print(-2, len(t.columns), "columns", "-")
    for r, row in enumerate(t.rows):
        for c, cell in enumerate(row.cells):
            print(r, c, "s", cell.text.encode().hex() or "-")
)";

using Exporter =
    std::function<void(const TListRows&, const std::vector<TListColumn>&, const std::string&)>;

// Pins the exact bytes, down to the case of the tags: the empty caption gives "<br>", the missing
// sub-item "<BR>".
TEST_F(Export, HtmlLines) {
    Add({"", "I", "GET"});
    Add({"cap", "O"}); // no Data sub-item
    ExportHtml(Rows, Columns, Path("list.htm"));
    EXPECT_EQ(Read(Path("list.htm")), "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n"
                                      "<tr>\r\n"
                                      "<td nowrap BGCOLOR=\"#B4B4B4\"><B>S</B></td>\r\n"
                                      "<td nowrap BGCOLOR=\"#B4B4B4\"><B>IO</B></td>\r\n"
                                      "<td nowrap BGCOLOR=\"#B4B4B4\"><B>Data</B></td>\r\n"
                                      "</tr>\r\n"
                                      "<tr>\r\n"
                                      "<td nowrap><br></td>\r\n"
                                      "<td nowrap>I</td>\r\n"
                                      "<td nowrap>GET</td>\r\n"
                                      "</tr>\r\n"
                                      "<tr>\r\n"
                                      "<td nowrap>cap</td>\r\n"
                                      "<td nowrap>O</td>\r\n"
                                      "<td nowrap><BR></td>\r\n"
                                      "</tr>\r\n"
                                      "</table><p>\r\n");
}

TEST_F(Export, HtmlCharacterReferencesAndUtf8) {
    Columns = {{"a<b", 20}, {"", 20}, {"Data", 20, TColumnAlign::Left, TCellDecoding::Latin1}};
    Add({"x&y", "\"q\"", "1>0 \xe9"});
    ExportHtml(Rows, Columns, Path("esc.htm"));
    const std::string html = Read(Path("esc.htm"));
    EXPECT_NE(html.find("<B>a&lt;b</B>"), std::string::npos);
    EXPECT_NE(html.find("<B><BR></B>"), std::string::npos);
    EXPECT_NE(html.find("<td nowrap>x&amp;y</td>"), std::string::npos);
    EXPECT_NE(html.find("<td nowrap>&quot;q&quot;</td>"), std::string::npos);
    EXPECT_NE(html.find("<td nowrap>1&gt;0 \xc3\xa9</td>"), std::string::npos);
}

// An empty last cell still has its comma, as in ",O,", while a missing one ends the line early, as
// in ",I".
TEST_F(Export, CsvLines) {
    Add({"", "I", "a"});
    Add({"", "O", ""});
    Add({"", "I"});
    ExportCsv(Rows, Columns, Path("list.csv"));
    EXPECT_EQ(Read(Path("list.csv")), "S,IO,Data\r\n,I,a\r\n,O,\r\n,I\r\n");
}

// A comma, a quote or a line break, even a lone LF, puts the field in quotes, and quotes inside
// are doubled: say "hi" becomes "say ""hi""". Line breaks within a field stay as they were.
TEST_F(Export, CsvQuotesTextsThatWouldSplitTheFile) {
    Add({"", "I", "a,b"});
    Add({"", "O", "say \"hi\""});
    Add({"", "I", "two\r\nlines"});
    Add({"", "O", "lf\nonly \xe9"});
    ExportCsv(Rows, Columns, Path("quoted.csv"));
    EXPECT_EQ(Read(Path("quoted.csv")), "S,IO,Data\r\n"
                                        ",I,\"a,b\"\r\n"
                                        ",O,\"say \"\"hi\"\"\"\r\n"
                                        ",I,\"two\r\nlines\"\r\n"
                                        ",O,\"lf\nonly \xc3\xa9\"\r\n");
}

TEST_F(Export, HtmlAndCsvOfAnEmptyListTouchNoFile) {
    std::ofstream(Path("existing")) << "keep";
    for (const Exporter& write : {Exporter(ExportHtml), Exporter(ExportCsv)}) {
        write(Rows, Columns, Path("new"));
        write(Rows, Columns, Path("existing"));
        Add({"", "I"});
        write(Rows, {}, Path("new")); // rows but no column
        Rows.Clear();
        EXPECT_FALSE(fs::exists(Path("new")));
        EXPECT_EQ(Read(Path("existing")), "keep");
    }
}

TEST_F(Export, FilesThatCannotBeWritten) {
    Add({"", "I", "x"});
    const std::string noFolder = Path("missing/list");
    for (const std::string& name : {noFolder, Dir.string()}) {
        try {
            ExportHtml(Rows, Columns, name);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "File " + name + " not found");
        }
    }
    const auto ioCode = [&](const Exporter& Write, const std::string& Name) {
        try {
            Write(Rows, Columns, Name);
        } catch (const EInOutError& error) {
            return std::to_string(error.ErrorCode()) + " " + error.what();
        }
        return std::string("no error");
    };
    EXPECT_EQ(ioCode(ExportCsv, noFolder), "2 File not found");
    EXPECT_EQ(ioCode(ExportCsv, Dir.string()), "21 I/O error 21"); // a folder
    const SmallTmpfs disk(16 * 1024);
    if (disk.Mounted() && disk.Fill()) {
        EXPECT_EQ(ioCode(ExportCsv, disk.Path() + "/list.csv"), "101 Disk full");
        EXPECT_EQ(ioCode(ExportHtml, disk.Path() + "/list.htm"), "101 Disk full");
        for (const Exporter& exportTo : {Exporter(ExportDocx), Exporter(ExportXlsx)}) {
            EXPECT_EQ(MessageOf([&] { exportTo(Rows, Columns, disk.Path() + "/list"); }),
                      "Cannot write " + disk.Path() + "/list: Disk full");
        }
    }
    for (const Exporter& write : {Exporter(ExportDocx), Exporter(ExportXlsx)}) {
        EXPECT_THROW(write(Rows, Columns, noFolder), Exception);
        EXPECT_THROW(write(Rows, Columns, Dir.string()), Exception);
    }
    EXPECT_FALSE(fs::exists(Path("missing")));
}

// A spreadsheet runs a field that starts like a formula: frame bytes must not.
TEST_F(Export, CsvGuardsTextsThatStartLikeAFormula) {
    const struct {
        std::string Text;
        std::string Field;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"=a,b", "\"'=a,b\""},
        // Not at the start, or not such a character: as it is.
        {"a=b", "a=b"},
        {"1-2", "1-2"},
        {" =x", " =x"},
        {"'x", "'x"},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        Rows.Clear();
        Add({"", "I", testCase.Text});
        ExportCsv(Rows, Columns, Path("guard.csv"));
        EXPECT_EQ(Read(Path("guard.csv")), "S,IO,Data\r\n,I," + testCase.Field + "\r\n");
    }
}

// All four exports treat an existing target alike; each runs in a child with a
// time limit, since a FIFO would hold it in open() for ever.
TEST_F(Export, SpecialTargetsAreRefusedAndLeftAsTheyWere) {
    using namespace std::chrono_literals;
    Add({"", "I", "x"});
    const std::string name = Path("target");
    const auto reason = [](TSpecial Kind) {
        return Kind == TSpecial::Directory ? "I/O error 21" : "File access denied";
    };
    for (const TSpecialCase& testCase : SpecialCases) {
        SCOPED_TRACE(testCase.Name);
        const std::string expected[] = {
            "File " + name + " not found",
            reason(testCase.Kind),
            "Cannot write " + name + ": " + reason(testCase.Kind),
            "Cannot write " + name + ": " + reason(testCase.Kind),
        };
        const Exporter exporters[] = {ExportHtml, ExportCsv, ExportDocx, ExportXlsx};
        for (std::size_t i = 0; i < std::size(exporters); ++i) {
            SCOPED_TRACE(i);
            fs::remove_all(name);
            MakeSpecial(testCase.Kind, name);
            const std::string before = WhatIsAt(name);
            EXPECT_EQ(MessageWithin(5s, [&] { exporters[i](Rows, Columns, name); }), expected[i]);
            EXPECT_EQ(WhatIsAt(name), before);
        }
    }
}

TEST_F(Export, AReplacedFileKeepsItsModeAndItsLink) {
    Add({"", "I", "x"});
    for (const Exporter& write :
         {Exporter(ExportHtml), Exporter(ExportCsv), Exporter(ExportDocx), Exporter(ExportXlsx)}) {
        fs::remove_all(Path("real"));
        fs::remove_all(Path("link"));
        fs::remove_all(Path("real.new"));
        std::ofstream(Path("real")) << "old";
        std::ofstream(Path("real.new")) << "the user's own"; // not a name to write by
        fs::permissions(Path("real"), fs::perms(0640));
        fs::create_symlink("real", Path("link"));
        write(Rows, Columns, Path("link"));
        EXPECT_TRUE(fs::is_symlink(Path("link")));
        EXPECT_EQ(fs::status(Path("real")).permissions(), fs::perms(0640));
        EXPECT_GT(fs::file_size(Path("real")), 3u);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"link", "real", "real.new"}));
        EXPECT_EQ(Read(Path("real.new")), "the user's own");
    }
}

// Each export to a full disk, by the file's name and through a link to it:
// the old file stays as it was, byte for byte and with its mode, the link
// stays a link, and nothing is left beside it or in the temporary folder.
TEST_F(Export, AFailedExportLeavesTheOldFileAsItWas) {
    const SmallTmpfs disk(64 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    for (int i = 0; i < 2000; ++i) {
        Add({"", i % 2 == 0 ? "I" : "O", "row " + std::to_string(i)});
    }
    const std::string real = disk.Path() + "/list";
    const std::string link = disk.Path() + "/link";
    PutBytes(real, "old content\r\n" + std::string(8000, 'o'));
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink("list", link);
    ASSERT_TRUE(disk.Fill());
    const std::string scratch = Path("tmp");
    fs::create_directories(scratch);
    const char* const oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);
    const std::string before = WhatIsAt(real);
    const std::string linkBefore = WhatIsAt(link);
    const struct {
        const char* Name;
        Exporter Write;
        std::string Prefix; // of the message before the name
    } cases[] = {
        {"html", ExportHtml, ""},
        {"csv", ExportCsv, ""},
        {"docx", ExportDocx, "Cannot write "},
        {"xlsx", ExportXlsx, "Cannot write "},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        for (const std::string& name : {real, link}) {
            const std::string expected =
                testCase.Prefix.empty() ? "Disk full" : testCase.Prefix + name + ": Disk full";
            EXPECT_EQ(MessageOf([&] { testCase.Write(Rows, Columns, name); }), expected);
            EXPECT_EQ(WhatIsAt(real), before);
            EXPECT_EQ(WhatIsAt(link), linkBefore);
            EXPECT_TRUE(fs::is_empty(scratch));
        }
    }
    if (oldTmp != nullptr) {
        ::setenv("TMPDIR", keptTmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// Texts that a careless writer would turn into numbers, formulas or broken XML.
const std::vector<Cells> Awkward = {
    {"", "I", "=1+2"},
    {"cap", "", "0123"},
    {"", "O"}, // Data missing
    {"", "a&b<c>", "tab\there \xe9"},
    {"", "ctl\x01", std::string("z\0ro", 4)},
};

TEST_F(Export, WorkbookReadBackWithOpenpyxl) {
    for (const Cells& row : Awkward) {
        Add(row);
    }
    ExportXlsx(Rows, Columns, Path("list"));
    auto found = ReadBack(XlsxReader, Path("list"));

    const std::map<std::pair<int, int>, std::string> expected = {
        {{0, 1}, "I"},
        {{0, 2}, "=1+2"},
        {{1, 0}, "cap"},
        {{1, 2}, "0123"},
        {{2, 1}, "O"},
        {{3, 1}, "a&b<c>"},
        {{3, 2}, "tab\there \xc3\xa9"},
        {{4, 1}, "ctl\xef\xbf\xbd"},
        {{4, 2}, "z\xef\xbf\xbdro"},
    };
    for (const auto& [Cell, Text] : expected) {
        EXPECT_EQ(found[Cell].first, "s") << Cell.first << "," << Cell.second;
        EXPECT_EQ(found[Cell].second, Text) << Cell.first << "," << Cell.second;
        found.erase(Cell);
    }
    // What is left: the counts only; empty and missing cells hold nothing.
    EXPECT_EQ(found[Key(-1, 5)].first, "rows");
    EXPECT_EQ(found[Key(-2, 3)].first, "columns");
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(Export, DocumentReadBackWithPythonDocx) {
    for (const Cells& row : Awkward) {
        Add(row);
    }
    Add({"", "I", "two\r\nlines"});
    ExportDocx(Rows, Columns, Path("list"));
    auto found = ReadBack(DocxReader, Path("list"));

    EXPECT_EQ(found[Key(-3, 1)].first, "tables");
    EXPECT_EQ(found[Key(-1, 6)].first, "rows");
    EXPECT_EQ(found[Key(-2, 3)].first, "columns");
    const std::vector<Cells> expected = {
        {"", "I", "=1+2"},
        {"cap", "", "0123"},
        {"", "O", ""},
        {"", "a&b<c>", "tab\there \xc3\xa9"},
        {"", "ctl\xef\xbf\xbd", "z\xef\xbf\xbdro"},
        {"", "I", "two\nlines"},
    };
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(found[Key(row, column)].second, expected[row][column])
                << row << "," << column;
        }
    }
}

TEST_F(Export, EmptyListGivesAnEmptyWorkbookAndDocument) {
    ExportXlsx(Rows, Columns, Path("empty.xlsx"));
    ExportDocx(Rows, Columns, Path("empty.docx"));
    auto sheet = ReadBack(XlsxReader, Path("empty.xlsx"));
    EXPECT_EQ(sheet.size(), 2u); // the counts and no cell
    EXPECT_EQ(sheet[Key(-1, 1)].first, "rows");
    auto document = ReadBack(DocxReader, Path("empty.docx"));
    EXPECT_EQ(document.size(), 1u);
    EXPECT_EQ(document[Key(-3, 0)].first, "tables");
}

} // namespace
