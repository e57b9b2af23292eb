#pragma once

class NdsMapManagementScreen;

// The map management screen's fonts, set once by its constructor: the screen itself, both
// banners' texts, the footer's texts and the Zeph header's five buttons (the other headers keep
// the style sheet's fonts). GUI thread.
void applyFonts(NdsMapManagementScreen& screen);
