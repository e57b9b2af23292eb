/*
 * Holds the font tables of the forms and applies them to a widget tree by object name.
 * applyFonts() turns each rule into a QFont through fontByType() and sets it on the widgets that
 * match. A rule whose name matches no widget has no effect and reports nothing, so renaming a
 * widget in a form means renaming it here too.
 */
#include "ui/common/FormFonts.h"

#include "ui/common/Fonts.h"

#include <QWidget>

namespace FormFonts {

const Rules kMessageScreen = {
    {"labelMessageTitle", MontserratSemiBoldBold, 18},
    {"labelMessageDescription", ArialRegular, 12},
    {"pushButtonPrimary", ArialRegular, 14},
    {"pushButtonSecondary", ArialRegular, 14},
};

const Rules kPreferencesScreen = {
    {"labelTitlePreferences", MontserratSemiBoldBold, 18},
    {"pushButtonGeneral", ArialBold, 12},
    {"pushButtonAbout", ArialBold, 12},
    {"pushButtonTermsAndConditions", ArialRegular, 12},
    {"pushButtonOpenSourceLicenses", ArialRegular, 12},
    {"pushButtonCopyrightMapData", ArialRegular, 12},
    {"labelLanguage", ArialRegular, 12},
    {"checkBoxAutoStart", ArialRegular, 12},
    {"labelCopyright", ArialRegular, 12},
    {"labelVersion", ArialRegular, 12},
    {"labelLegal", ArialRegular, 12},
    {"pushButtonCancelPreferences", ArialRegular, 12},
    {"pushButtonSavePreferences", ArialRegular, 12},
};

const Rules kMapRow = {
    {"labelMapTitle", MontserratSemiBold, 18},
    {"pushButtonDiscard", ArialRegular, 12},
    {"labelDescription", ArialRegular, 12},
    {"pushButtonMapAction", ArialRegular, 14},
};

const Rules kMessageRow = {
    {"labelTitleUpdateRequired", MontserratSemiBoldBold, 18},
    {"labelTitleMessageRow", ArialRegular, 18},
    {"labelMessage", ArialRegular, 12},
};

const Rules kTitleRow = {
    {"labelTitle", MontserratSemiBoldBold, 18},
};

} // namespace FormFonts

void applyFonts(QWidget* root, const FormFonts::Rules& rules)
{
    if (!root)
        return;
    // Rules are applied in table order, so if two name the same widget the later one wins.
    for (const FormFonts::Rule& rule : rules) {
        const QString name = QLatin1String(rule.objectName);
        const QFont font = fontByType(rule.type, rule.pixelSize);
        // findChildren() searches below root at any depth but leaves out root itself, hence the
        // separate test.
        if (root->objectName() == name)
            root->setFont(font);
        for (QWidget* widget : root->findChildren<QWidget*>(name))
            widget->setFont(font);
    }
}
