#pragma once
// The Target window's choice remembered between runs in the user's settings
// (Qt's settings of organisation and application "Bitloom", group "Target").
#include <QSettings>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "target_choice.h"

namespace bitloom {

// The user's own presets, one file each in the presets folder beside the
// settings (where the converter's --preset NAME looks). Each change returns
// an error in words, or an empty text.
std::vector<std::string> UserPresets();
// The preset's choice (custom, named by it), or nothing when it cannot be read.
std::optional<TargetChoice> LoadUserPreset(const std::string& name);
QString SaveUserPreset(const std::string& name, const TargetChoice& choice);
QString RenameUserPreset(const std::string& from, const std::string& to);
QString DeleteUserPreset(const std::string& name);

class TargetSettings {
public:
    TargetSettings();
    // Writes a choice still waiting.
    ~TargetSettings();
    // What the last run left; the window's own layout when nothing (or nothing usable) is stored.
    TargetChoice Load();
    // Remembers the choice. It is written once the choices have rested a
    // moment (or at Flush, or when this goes): a run of changes writes the
    // file once, not once each. Only a choice that differs is written.
    void Save(const TargetChoice& choice);
    // Writes a choice still waiting, now.
    void Flush();

private:
    QSettings settings_;
    TargetChoice saved_;    // what the settings hold
    TargetChoice pending_;  // the latest choice, while it waits
    bool waiting_ = false;
    QTimer quiet_;
};

}  // namespace bitloom
