#include "Registry.h"

#include "Errors.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <optional>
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

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    CloseKey();
    const auto Names = SettingsOf(Key);
    if (!Names)
        return false;
    auto Settings = std::make_unique<QSettings>(Names->first, Names->second);
    // The key comes into being with its first value.
    if (!CanCreate && !QFileInfo::exists(Settings->fileName()))
        return false;
    FSettings = std::move(Settings);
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
    if (FSettings) {
        FSettings->setValue(QString::fromStdString(Name), QString::fromStdString(Value));
        FSettings->sync();
        if (FSettings->status() == QSettings::NoError)
            return;
    }
    throw Exception("Failed to set data for '" + Name + "'");
}

void TRegistry::CloseKey() {
    FSettings.reset();
}
