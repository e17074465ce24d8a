#include "target_settings.h"

namespace bitloom {

TargetSettings::TargetSettings() : settings_("Bitloom", "Bitloom") {}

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
    if (choice == saved_) return;
    saved_ = choice;
    // Written in memory now; Qt writes the file from the event loop, or when the window goes.
    settings_.remove("Target");
    settings_.beginGroup("Target");
    for (const auto& [key, value] : StoreChoice(choice))
        settings_.setValue(QString::fromStdString(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    settings_.endGroup();
}

}  // namespace bitloom
