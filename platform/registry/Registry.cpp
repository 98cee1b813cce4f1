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
    QStringList Parts = QString::fromStdString(Key).split('\\');
    if (!Parts.isEmpty() && Parts.front().isEmpty())
        Parts.removeFirst();
    if (Parts.size() != 3 || Parts[0].compare("Software", Qt::CaseInsensitive) != 0 ||
        Parts[1].isEmpty() || Parts[2].isEmpty())
        return std::nullopt;
    return std::make_pair(Parts[1], Parts[2]);
}

// The file of QSettings(Organisation, Application), found without opening it:
// the organisation's own settings lie beside the folder that holds it.
QString SettingsFileOf(const QString& Organisation, const QString& Application) {
    const QSettings OrganisationWide(Organisation);
    return QFileInfo(OrganisationWide.fileName())
        .dir()
        .filePath(Organisation + '/' + Application + ".conf");
}

// QSettings reads the file as soon as it is made, and would wait forever on a
// FIFO or read a device without end: only a regular file, or none, is used;
// to write, one that may be written.
bool Usable(const QString& FileName, bool ForWriting) {
    const TOpenedFile File = OpenRegularFile(QFile::encodeName(FileName).toStdString(),
                                             ForWriting ? TOpenFor::Writing : TOpenFor::Reading);
    if (File.Valid())
        return true;
    struct stat Info {};
    return File.Error() == ENOENT && ::lstat(QFile::encodeName(FileName).constData(), &Info) != 0;
}

// The file's identity and age, to tell whether a sync replaced it.
std::optional<std::tuple<dev_t, ino_t, time_t, long, off_t>> Version(const QString& FileName) {
    struct stat Info {};
    if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
        return std::nullopt;
    return std::make_tuple(Info.st_dev, Info.st_ino, Info.st_mtim.tv_sec, Info.st_mtim.tv_nsec,
                           Info.st_size);
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    CloseKey();
    const auto Names = SettingsOf(Key);
    if (!Names)
        return false;
    const QString FileName = SettingsFileOf(Names->first, Names->second);
    // The key comes into being with its first value.
    if (!Usable(FileName, CanCreate) || (!CanCreate && !QFileInfo::exists(FileName)))
        return false;
    FSettings = std::make_unique<QSettings>(Names->first, Names->second);
    return true;
}

std::string TRegistry::ReadString(const std::string& Name) const {
    if (!FSettings)
        return {};
    const QVariant Value = FSettings->value(QString::fromStdString(Name));
    if (!Value.isValid())
        return {};
    if (Value.typeId() != QMetaType::QString)
        throw Exception("Invalid data type for '" + Name + "'");
    const QString Text = Value.toString();
    return Text.left(Text.indexOf(QChar(0))).toStdString();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    if (FSettings && Written(Name, Value))
        return;
    throw Exception("Failed to set data for '" + Name + "'");
}

// QSettings keeps the first error it met: after a line it could not read, its
// status says FormatError whether the write failed or not. The write then
// shows in the file having been replaced.
bool TRegistry::Written(const std::string& Name, const std::string& Value) {
    const auto Before = Version(FSettings->fileName());
    FSettings->setValue(QString::fromStdString(Name), QString::fromStdString(Value));
    FSettings->sync();
    switch (FSettings->status()) {
    case QSettings::NoError:
        return true;
    case QSettings::FormatError:
        return Version(FSettings->fileName()) != Before;
    default:
        return false;
    }
}

void TRegistry::CloseKey() {
    FSettings.reset();
}
