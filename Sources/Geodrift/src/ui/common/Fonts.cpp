/*
 * Maps the font kinds to Qt fonts and registers the font files they rely on.
 * loadApplicationFonts() has to run before text is laid out with fontByType(), or Qt substitutes
 * another family for Montserrat.
 */
#include "ui/common/Fonts.h"

#include <QFontDatabase>

#include <stdexcept>

QFont fontByType(FontType type, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setKerning(false);
    switch (type) {
    case ArialRegular:
        font.setFamily(QStringLiteral("Arial"));
        font.setWeight(QFont::Normal);
        return font;
    case MontserratLight:
        // The light and semi-bold faces are chosen by family name, not by weight, so the weight
        // stays at its default.
        font.setFamily(QStringLiteral("Montserrat Light"));
        return font;
    case MontserratSemiBold:
        font.setFamily(QStringLiteral("Montserrat SemiBold"));
        return font;
    case ArialBold:
        font.setFamily(QStringLiteral("Arial"));
        font.setWeight(QFont::Bold);
        return font;
    case MontserratSemiBoldBold:
        font.setFamily(QStringLiteral("Montserrat SemiBold"));
        font.setWeight(QFont::Bold);
        return font;
    }
    // Reached when the value matches no case, for example an integer cast to FontType.
    throw std::logic_error("Failed to get a font: font type is not supported");
}

void loadApplicationFonts()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/Montserrat_Montserrat-Light.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/Montserrat_Montserrat-SemiBold.ttf"));
    // Liberation Sans has Arial's metrics; Qt consults substitutes only when Arial is missing.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}
