#include "target_settings.h"

namespace bitloom {
namespace {

// Qt writes the file (locked, synced to disk) from the event loop after every
// change: several milliseconds, which a click on a target need not wait for.
constexpr int kQuietMs = 750;

}  // namespace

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
    return saved_;
}

void TargetSettings::Save(const TargetChoice& choice) {
    if (waiting_ ? choice == pending_ : choice == saved_) return;
    pending_ = choice;
    waiting_ = true;
    quiet_.start();
}

void TargetSettings::Flush() {
    quiet_.stop();
    if (!waiting_) return;
    waiting_ = false;
    if (pending_ == saved_) return;
    saved_ = pending_;
    settings_.remove("Target");
    settings_.beginGroup("Target");
    for (const auto& [key, value] : StoreChoice(saved_))
        settings_.setValue(QString::fromStdString(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    settings_.endGroup();
    settings_.sync();
}

}  // namespace bitloom
