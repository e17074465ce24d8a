/*
 * Keeps the Target choice in QSettings and the named presets as files of their own. Each preset
 * function turns a name into a path through the same helpers, and the changing ones report failure
 * as a text. The class compares a new choice with the one waiting or stored, restarts a
 * single-shot timer, and writes from Flush, which the timer, a caller or the destructor may run.
 * Load should come before the first Save, since it sets the stored choice that Save compares with.
 */
#include "target_settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdlib>

#include "user_presets.h"

namespace bitloom {
namespace {

// Qt writes the file (locked, synced to disk) from the event loop after every
// change: several milliseconds, which a click on a target need not wait for.
constexpr int kQuietMs = 750;

QString Folder() {
    return QString::fromStdString(UserPresetFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

QString PathOf(const std::string& name) {
    return QString::fromStdString(UserPresetPath(Folder().toStdString(), name));
}

// Gives the reason a name cannot be used, or an empty text when it can. Callers ask this before
// building a path from the name.
QString Unusable(const std::string& name) {
    if (Folder().isEmpty()) return "No folder for presets: neither XDG_CONFIG_HOME nor HOME is set.";
    if (!IsUsablePresetName(name))
        return "A preset's name is 1 to 40 letters, digits, -, _ and . (not first - or .), so that a command line can name it.";
    return {};
}

}  // namespace

std::vector<std::string> UserPresets() {
    if (Folder().isEmpty()) return {};
    std::vector<std::string> files;
    for (const QString& file : QDir(Folder()).entryList(QDir::Files)) files.push_back(file.toStdString());
    return UserPresetNames(files);
}

std::optional<TargetChoice> LoadUserPreset(const std::string& name) {
    if (!Unusable(name).isEmpty()) return std::nullopt;
    QFile file(PathOf(name));
    // The size is checked before reading, so an oversized file is never loaded into memory; one of
    // exactly kMaxPresetFileBytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxPresetFileBytes)) return std::nullopt;
    const QByteArray text = file.readAll();
    Result<TargetChoice> choice = ReadPresetText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    if (!choice) return std::nullopt;
    choice->custom = true;
    choice->userPreset = name;
    return *choice;
}

QString SaveUserPreset(const std::string& name, const TargetChoice& choice) {
    if (QString why = Unusable(name); !why.isEmpty()) return why;
    if (!QDir().mkpath(Folder())) return "Cannot make the folder " + Folder() + ".";
    // QSaveFile writes to a temporary file and replaces the preset only in commit(), so a failed
    // write leaves the old preset whole.
    QSaveFile file(PathOf(name));
    const std::string text = PresetFileText(choice);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.commit())
        return "Cannot write " + PathOf(name) + ": " + file.errorString();
    return {};
}

QString RenameUserPreset(const std::string& from, const std::string& to) {
    if (QString why = Unusable(to); !why.isEmpty()) return why;
    // This must come before the exists test: a preset renamed to its own name would otherwise be
    // refused as taken.
    if (from == to) return {};
    if (QFile::exists(PathOf(to))) return "A preset named " + QString::fromStdString(to) + " exists already.";
    if (!QFile::rename(PathOf(from), PathOf(to))) return "Cannot rename " + PathOf(from) + ".";
    return {};
}

QString DeleteUserPreset(const std::string& name) {
    if (QString why = Unusable(name); !why.isEmpty()) return why;
    if (!QFile::remove(PathOf(name))) return "Cannot delete " + PathOf(name) + ".";
    return {};
}

TargetSettings::TargetSettings() : settings_("Bitloom", "Bitloom") {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    quiet_.callOnTimeout([this] { Flush(); });
}

TargetSettings::~TargetSettings() { Flush(); }

TargetChoice TargetSettings::Load() {
    settings_.beginGroup("Target");
    StoredChoice stored;
    for (const QString& key : settings_.childKeys()) {
        const QVariant value = settings_.value(key);
        // Only texts were written; anything else was not written by us.
        if (value.typeId() == QMetaType::QString) stored[key.toStdString()] = value.toString().toStdString();
    }
    settings_.endGroup();
    saved_ = RestoreChoice(stored);
    // A preset changed or gone since: the settings stay, its name goes.
    if (!saved_.userPreset.empty()) {
        const std::optional<TargetChoice> preset = LoadUserPreset(saved_.userPreset);
        if (!preset || !(*preset == saved_)) saved_.userPreset.clear();
    }
    return saved_;
}

void TargetSettings::Save(const TargetChoice& choice) {
    // While a choice waits, compare with that one, not the stored one. With A stored and B
    // waiting, saving A again must replace B; Flush then finds A equal to A and writes nothing.
    if (waiting_ ? choice == pending_ : choice == saved_) return;
    pending_ = choice;
    waiting_ = true;
    // start() on a running timer begins the interval again, so the write comes 750 ms after the
    // last change.
    quiet_.start();
}

void TargetSettings::Flush() {
    // A direct call may come while the timer runs; stopping it avoids a second, empty timeout.
    quiet_.stop();
    if (!waiting_) return;
    waiting_ = false;
    if (pending_ == saved_) return;
    saved_ = pending_;
    // The group is cleared first, so a key that the new choice does not store cannot linger and be
    // read back by Load.
    settings_.remove("Target");
    settings_.beginGroup("Target");
    for (const auto& [key, value] : StoreChoice(saved_))
        settings_.setValue(QString::fromStdString(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    settings_.endGroup();
    settings_.sync();
}

}  // namespace bitloom
