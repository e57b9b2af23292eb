#pragma once

// The kinds of font the screens ask fontByType() for.
enum FontType
{
    ArialRegular = 0,
    MontserratLight = 1,
    MontserratSemiBold = 2,
    ArialBold = 3,
    MontserratSemiBoldBold = 4,
};
