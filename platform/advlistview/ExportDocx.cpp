#include "ExportDocx.h"

#include "DocxParts.h"
#include "Errors.h"
#include "ExportTarget.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <zip.h>

namespace {

struct TZipDiscard {
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
using TZip = std::unique_ptr<zip_t, TZipDiscard>;

// Feeds the document part to libzip as libzip asks for it.
class TDocumentSource {
public:
    TDocumentSource(const TListRows& Rows, const std::vector<TListColumn>& Columns)
        : FXml(Rows, Columns), FSize(FXml.Size()) {}

    static zip_int64_t Callback(void* User, void* Data, zip_uint64_t Length,
                                zip_source_cmd_t Command) {
        return static_cast<TDocumentSource*>(User)->Handle(Data, Length, Command);
    }

private:
    zip_int64_t Handle(void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
        switch (Command) {
        case ZIP_SOURCE_OPEN:
            FXml.Rewind();
            FPiece.clear();
            FAt = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return Read(static_cast<char*>(Data), static_cast<std::size_t>(Length));
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(Data);
            zip_stat_init(stat);
            stat->size = FSize;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&FError, Data, Length);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Read(char* Out, std::size_t Length) {
        std::size_t done = 0;
        while (done < Length) {
            if (FAt == FPiece.size()) {
                FAt = 0;
                if (!FXml.Next(FPiece)) {
                    break;
                }
                continue;
            }
            const std::size_t count = std::min(Length - done, FPiece.size() - FAt);
            std::memcpy(Out + done, FPiece.data() + FAt, count);
            FAt += count;
            done += count;
        }
        return static_cast<zip_int64_t>(done);
    }

    TDocumentXml FXml;
    std::size_t FSize;
    std::string FPiece;
    std::size_t FAt = 0;
    zip_error_t FError{};
};

// The parts are deflated at the fastest level: the document's markup repeats
// so much that it shrinks well all the same.
void AddPart(zip_t* Archive, const char* Name, zip_source_t* Source) {
    const zip_int64_t index =
        Source == nullptr ? -1 : zip_file_add(Archive, Name, Source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        if (Source != nullptr) {
            zip_source_free(Source);
        }
        throw Exception(zip_strerror(Archive));
    }
    if (zip_set_file_compression(Archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) !=
        0) {
        throw Exception(zip_strerror(Archive));
    }
}

zip_source_t* TextSource(zip_t* Archive, const char* Text) {
    return zip_source_buffer(Archive, Text, std::strlen(Text), 0);
}

} // namespace

void ExportDocx(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName) {
    // libzip replaces a file by renaming one of its own over it: it writes the
    // scratch file, so that the chosen one is refused and kept as the others are.
    TExportTarget target(FileName);
    // libzip reads the sources only when it closes the archive, and frees them
    // with it: the document outlives the archive.
    TDocumentSource document(Rows, Columns);
    int error = 0;
    TZip archive(zip_open(target.ScratchName().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        target.Raise(text);
    }
    try {
        AddPart(archive.get(), "[Content_Types].xml", TextSource(archive.get(), DocxContentTypes));
        AddPart(archive.get(), "_rels/.rels", TextSource(archive.get(), DocxPackageRels));
        AddPart(archive.get(), "word/document.xml",
                zip_source_function(archive.get(), &TDocumentSource::Callback, &document));
    } catch (const Exception& failure) {
        target.Raise(failure.Message());
    }
    if (zip_close(archive.get()) != 0) {
        target.Raise(zip_strerror(archive.get()));
    }
    (void)archive.release(); // zip_close freed it
    target.Commit();
}
