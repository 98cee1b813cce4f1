// Replacing a file's content as a whole: the new content goes to a file beside
// it, which takes its place only once it is complete, so that a failed or
// interrupted write leaves the old content as it was.
#pragma once

#include "OpenFile.h"

#include <string>

// How the new file beside the target is named.
enum class TBesideName {
    // "<target>.new": for the program's own files, where one left by an
    // interrupted save is the program's too and goes first.
    Fixed,
    // A name that nothing has yet: beside a user's file, where "<target>.new"
    // could well be another file of the user's.
    Unique,
};

class TFileReplacement {
public:
    // Begins replacing FileName, or a symbolic link's target so that the link
    // stays. Only a regular file that may be written is replaced (see
    // OpenRegularFile): anything else, a link to nowhere included, fails with
    // its errno and nothing is made. The new file gets the old one's mode and,
    // where it may, its owner; for a new name the mode that the process's umask
    // leaves of 0666.
    static TFileReplacement Begin(const std::string& FileName, TBesideName Name);

    TFileReplacement(TFileReplacement&& Other) noexcept;
    TFileReplacement& operator=(TFileReplacement&& Other) noexcept;
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    // Removes the new file unless it has taken the target's place.
    ~TFileReplacement();

    bool Valid() const noexcept { return FNew.Valid(); }
    // Why Begin failed.
    int Error() const noexcept { return FNew.Error(); }
    // Where the new content is written.
    int Fd() const noexcept { return FNew.Get(); }

    // Makes the new content durable and closes it: 0, or the errno of the
    // failure, after which the new file is gone.
    int Complete();
    // Puts the completed new file in the target's place: 0, or the errno of
    // the failure, after which the new file is gone and the target unchanged.
    int PutInPlace();
    // Both, for callers that tell the two failures alike.
    int Commit();

private:
    TFileReplacement() = default;
    void Discard() noexcept;

    std::string FTarget;
    std::string FNewName;
    TOpenedFile FNew;
};
