#pragma once

#include "ui/common/FontType.h"

#include <vector>

class QWidget;

// The application's fonts for the texts of a form, set once when the form is built (a language
// change does not set them again); the style sheets do the rest of the look. GUI thread.
namespace FormFonts {

// One line of a form's font table: the widgets of that object name get fontByType(type, size).
struct Rule
{
    const char* objectName;
    FontType type;
    int pixelSize;
};
using Rules = std::vector<Rule>;

// The tables of the forms that are set up on one root each.
extern const Rules kMessageScreen;
extern const Rules kPreferencesScreen;
extern const Rules kMapRow;
extern const Rules kMessageRow;
extern const Rules kTitleRow;

} // namespace FormFonts

// Sets each rule's font on every widget of root's tree (root included) named as the rule says.
void applyFonts(QWidget* root, const FormFonts::Rules& rules);
