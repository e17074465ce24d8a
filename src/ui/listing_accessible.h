#pragma once
// What assistive technology learns of the listing box: its text interface
// (character offsets of the whole text, where the box counts bytes) and the
// events it is told of.
#include <QString>
#include <cstddef>

class QLabel;
class QWidget;

namespace bitloom {

class ListingView;

// Makes QAccessible build the listing's interface; once per program, idempotent.
void InstallListingAccessibility();

// True when assistive technology (or an update handler) takes events.
bool AccessibilityListening();

// Tells assistive technology of a new selection, a caret move, and of the
// text replaced (old text given only while accessibility is active).
void AnnounceSelection(ListingView* view);
void AnnounceCaret(ListingView* view);
void AnnounceNewText(ListingView* view, const QString& oldText);

// Sets a status label's text (its spoken name) and tells assistive technology
// of a change (or of the same text again, for an action the user just took);
// a problem is also raised as an alert.
void ShowStatus(QLabel* label, const QString& text, bool problem = false, bool evenIfSame = false);

// Tells assistive technology that child (an item's index among the view's
// accessible children) has the focus, as when the view gains it.
void AnnounceFocusedItem(QWidget* view, int child);

}  // namespace bitloom
