// The registry operations the window needs, over the user's QSettings: the key
// \Software\<organisation>\<application> is QSettings(organisation, application)
// in native format.
#pragma once

#include <memory>
#include <string>

class QSettings;

class TRegistry {
public:
    TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    ~TRegistry();

    // Opens the key below the current user's root; without CanCreate only a key
    // that exists. Tells whether a key is now open: never when its file is
    // there but no regular file (a FIFO, a device, a link to nowhere).
    bool OpenKey(const std::string& Key, bool CanCreate);
    // The value's text, up to its first NUL; empty when no key is open or the value
    // is missing. A value that is not a string raises "Invalid data type for '<Name>'".
    std::string ReadString(const std::string& Name) const;
    // Writes the value and syncs it; a failure raises "Failed to set data for '<Name>'".
    void WriteString(const std::string& Name, const std::string& Value);
    // Nothing happens when no key is open.
    void CloseKey();

private:
    bool Written(const std::string& Name, const std::string& Value);

    std::unique_ptr<QSettings> FSettings;
};
