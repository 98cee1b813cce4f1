#include "Registry.h"

#include "Errors.h"
#include "OpenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace {

// The organisation and application of a key path "\Software\<organisation>\<application>".
std::optional<std::pair<QString, QString>> SettingsOf(const std::string& Key) {
    QStringList parts = QString::fromStdString(Key).split('\\');
    if (!parts.isEmpty() && parts.front().isEmpty()) {
        parts.removeFirst();
    }
    if (parts.size() != 3 || parts[0].compare("Software", Qt::CaseInsensitive) != 0 ||
        parts[1].isEmpty() || parts[2].isEmpty()) {
        return std::nullopt;
    }
    return std::make_pair(parts[1], parts[2]);
}

// The file of QSettings(Organisation, Application), found without opening it:
// the organisation's own settings lie beside the folder that holds it.
QString SettingsFileOf(const QString& Organisation, const QString& Application) {
    const QSettings organisationWide(Organisation);
    return QFileInfo(organisationWide.fileName())
        .dir()
        .filePath(Organisation + '/' + Application + ".conf");
}

// QSettings reads the file as soon as it is made, and would wait forever on a
// FIFO or read a device without end: only a regular file, or none, is used;
// to write, one that may be written.
bool Usable(const QString& FileName, bool ForWriting) {
    const TOpenedFile file = OpenRegularFile(QFile::encodeName(FileName).toStdString(),
                                             ForWriting ? TOpenFor::Writing : TOpenFor::Reading);
    if (file.Valid()) {
        return true;
    }
    struct stat info {};
    return file.Error() == ENOENT && ::lstat(QFile::encodeName(FileName).constData(), &info) != 0;
}

// The file's identity and age, to tell whether a sync replaced it.
std::optional<std::tuple<dev_t, ino_t, time_t, long, off_t>> Version(const QString& FileName) {
    struct stat info {};
    if (::stat(QFile::encodeName(FileName).constData(), &info) != 0) {
        return std::nullopt;
    }
    return std::make_tuple(info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                           info.st_size);
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    CloseKey();
    const auto names = SettingsOf(Key);
    if (!names) {
        return false;
    }
    const QString fileName = SettingsFileOf(names->first, names->second);
    // The key comes into being with its first value.
    if (!Usable(fileName, CanCreate) || (!CanCreate && !QFileInfo::exists(fileName))) {
        return false;
    }
    FSettings = std::make_unique<QSettings>(names->first, names->second);
    return true;
}

std::string TRegistry::ReadString(const std::string& Name) const {
    if (!FSettings) {
        return {};
    }
    const QVariant value = FSettings->value(QString::fromStdString(Name));
    if (!value.isValid()) {
        return {};
    }
    if (value.typeId() != QMetaType::QString) {
        throw Exception("Invalid data type for '" + Name + "'");
    }
    const QString text = value.toString();
    return text.left(text.indexOf(QChar(0))).toStdString();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    if (FSettings && Written(Name, Value)) {
        return;
    }
    throw Exception("Failed to set data for '" + Name + "'");
}

// QSettings keeps the first error it met: after a line it could not read, its
// status says FormatError whether the write failed or not. The write then
// shows in the file having been replaced.
bool TRegistry::Written(const std::string& Name, const std::string& Value) {
    const auto before = Version(FSettings->fileName());
    FSettings->setValue(QString::fromStdString(Name), QString::fromStdString(Value));
    FSettings->sync();
    switch (FSettings->status()) {
    case QSettings::NoError:
        return true;
    case QSettings::FormatError:
        return Version(FSettings->fileName()) != before;
    default:
        return false;
    }
}

void TRegistry::CloseKey() {
    FSettings.reset();
}
