#pragma once
// The Target window's choice remembered between runs in the user's settings
// (Qt's settings of organisation and application "Bitloom", group "Target").
#include <QSettings>

#include "target_choice.h"

namespace bitloom {

class TargetSettings {
public:
    TargetSettings();
    // What the last run left; the window's own layout when nothing (or nothing usable) is stored.
    TargetChoice Load();
    // Remembers the choice; writes only what changed since the last Load or Save.
    void Save(const TargetChoice& choice);

private:
    QSettings settings_;
    TargetChoice saved_;
};

}  // namespace bitloom
