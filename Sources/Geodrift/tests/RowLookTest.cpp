// A package row's look as a rule, without a row: the action, the picture, the texts, and which
// widgets are visible, usable and connected, from the package's state, its table, the delete mode
// and the space left on the head unit.
#include "ui/rows/RowLook.h"

#include <gtest/gtest.h>

namespace {

using Installed = InstalledPackageWithState;
using RowLooks::RowLook;
using Button = RowLook::ActionButton;

// Which table the row stands in. It changes the result: an available update shows the "Update"
// button in the first table and no button in the second.
enum List
{
    Updates,        // the map-updates or add-maps table
    InstalledTable, // the installed-maps table
};

// The input of one case in a compact form, which the test body turns into RowFacts.
struct In
{
    Installed::PackageState state;
    bool installed;
    List list;
    bool deleteMode;
    qint64 updateSize; // -1: no update package
    qint64 projectedFree;
    bool initiated;
    bool marked;
};

// The expected look. Several RowLook fields have no column of their own because the test derives
// them: visibility follows from whether a text is null, and checkBoxTouched from the delete mode.
struct Out
{
    TableViewMapRow::RowAction action;
    const char* icon; // below ":/MainWindow/"
    const char* actionText;
    const char* discardText;
    // Three values in one int, because the look holds an optional bool: -1 stands for an empty
    // optional, which differs from a written false.
    int downloading; // the "downloading" property: 1 true, 0 false, -1 not written
    bool cancels;
    Button actionButton;
    // Compared only when actionButton is Offered; in the other rows the value is a filler.
    bool actionEnabled;
    bool discardEnabled;
    bool checkBoxVisible;
    bool checkBoxEnabled;
    bool checkBoxChecked;
};

struct Case
{
    // Also becomes the test's name in GoogleTest, so it must be unique and may hold only letters
    // and digits here, with no spaces.
    const char* name;
    In in;
    Out look;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PackageRowLook : public testing::TestWithParam<Case>
{};

// Builds the facts from the case, asks rowLookOf once and compares the result field by field.
// EXPECT is used throughout, so one run shows each field that differs.
TEST_P(PackageRowLook, FollowTheStateTheTableTheModeAndTheSpace)
{
    const Case& c = GetParam();
    RowLooks::RowFacts facts;
    facts.state = c.in.state;
    facts.installed = c.in.installed;
    facts.inInstalledMapsList = c.in.list == InstalledTable;
    facts.deleteMode = c.in.deleteMode;
    // A size of -1 gives hasUpdate false and size 0, while a size of 0 would still count as an
    // update.
    facts.hasUpdate = c.in.updateSize >= 0;
    // The same for every case, which is why downloads with an update package expect
    // ic_progress_9.png: 50 * 18 / 100 = 9.
    facts.downloadPercent = 50;
    facts.updateSize = qMax<qint64>(0, c.in.updateSize);
    facts.projectedFree = c.in.projectedFree;
    facts.operationInitiated = c.in.initiated;
    facts.marked = c.in.marked;

    const RowLook look = RowLooks::rowLookOf(facts);
    EXPECT_EQ(look.action, c.look.action);
    EXPECT_EQ(look.icon, QLatin1String(":/MainWindow/") + QLatin1String(c.look.icon));
    // Compares the characters and accepts null: two null pointers are equal, and null differs from
    // any text, even an empty one.
    EXPECT_STREQ(look.actionText, c.look.actionText);
    EXPECT_STREQ(look.discardText, c.look.discardText);
    EXPECT_EQ(look.actionVisible, c.look.actionText != nullptr);
    EXPECT_EQ(look.discardVisible, c.look.discardText != nullptr);
    // The two lines together tell the three values apart: -1 needs an empty optional, 0 a stored
    // false and 1 a stored true.
    EXPECT_EQ(look.downloading.has_value(), c.look.downloading >= 0);
    EXPECT_EQ(look.downloading.value_or(false), c.look.downloading == 1);
    EXPECT_EQ(look.cancelsDownload, c.look.cancels);
    EXPECT_EQ(look.actionButton, c.look.actionButton);
    // An untouched or too large button leaves actionEnabled without a meaning, so its value is not
    // pinned there.
    if (c.look.actionButton == Button::Offered) {
        EXPECT_EQ(look.actionEnabled, c.look.actionEnabled);
    }
    EXPECT_EQ(look.discardOffered, c.look.discardText != nullptr);
    EXPECT_EQ(look.discardEnabled, c.look.discardEnabled);
    EXPECT_EQ(look.checkBoxVisible, c.look.checkBoxVisible);
    // Outside the delete mode the look must leave the check box's enabled and ticked state alone.
    EXPECT_EQ(look.checkBoxTouched, c.in.deleteMode);
    EXPECT_EQ(look.checkBoxEnabled, c.look.checkBoxEnabled);
    // Offered and enabled have to agree: a row whose deletion is pending shows its check box but
    // neither enables nor offers it.
    EXPECT_EQ(look.checkBoxOffered, c.look.checkBoxEnabled);
    EXPECT_EQ(look.checkBoxChecked, c.look.checkBoxChecked);
    // The projected free space matters only to an action with a button and an update package. "Add
    // map" with a package asks for it; "Cancel update" and a download without a package do not.
    EXPECT_EQ(RowLooks::asksProjectedFree(look.action, facts.hasUpdate),
              facts.hasUpdate && c.look.actionText != nullptr);
}

// The short names below keep each case of the table to a few lines.
constexpr qint64 kNoUpdate = -1;
constexpr TableViewMapRow::RowAction kNone = TableViewMapRow::RowActionNone;
constexpr TableViewMapRow::RowAction kCancel = TableViewMapRow::RowActionCancel;
constexpr TableViewMapRow::RowAction kAdd = TableViewMapRow::RowActionAdd;
constexpr TableViewMapRow::RowAction kUpdate = TableViewMapRow::RowActionUpdate;
constexpr TableViewMapRow::RowAction kDiscard = TableViewMapRow::RowActionDiscard;
constexpr TableViewMapRow::RowAction kSelect = TableViewMapRow::RowActionSelect;

// Neighbouring cases pin the limits. An update or a new map fits only if the projected free space
// is greater than its size: 101 against 100 is offered, 100 against 100 is too large. A download
// already running follows another rule: with 10 left for a size of 100 it stays offered, and only
// 0 left cancels it. An operation already initiated keeps its button or discard text but disables
// it. The function at the end turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageRowLook,
    testing::Values(
        // The facts (state, installed, list, delete mode, update size, projected free, initiated,
        // marked), then the look (action, icon, action text, discard text, downloading, cancels,
        // action button, action enabled, discard enabled, check box visible, enabled, ticked).
        Case{"UnknownShowsNothing",
             {Installed::StateUnknown, false, Updates, false, kNoUpdate, 0, false, false},
             {kNone, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              false, false, false}},
        Case{"FetchedUpdateOffersItsDiscard",
             {Installed::StateUpdateFetched, true, Updates, false, 1000, 0, false, false},
             {kDiscard, "ic_full_map_pending.png", nullptr, "Cancel update", -1, false, Button::Untouched,
              false, true, false, false, false}},
        Case{"AnInitiatedDiscardIsDisabled",
             {Installed::StateUpdateFetched, true, InstalledTable, false, 1000, 0, true, false},
             {kDiscard, "ic_full_map_pending.png", nullptr, "Cancel update", -1, false, Button::Untouched,
              false, false, false, false, false}},
        Case{"AnUpdateWithRoomLeftIsOffered",
             {Installed::StateUpdateAvailable, true, Updates, false, 100, 101, false, false},
             {kUpdate, "ic_map.png", "Update", nullptr, 0, false, Button::Offered, true, false, false, false,
              false}},
        Case{"AnUpdateThatLeavesNothingIsTooLarge",
             {Installed::StateUpdateAvailable, true, Updates, false, 100, 100, false, false},
             {kUpdate, "ic_map.png", "Update", nullptr, 0, false, Button::TooLarge, false, false, false,
              false, false}},
        Case{"AnUpdateUnderWayIsOfferedDisabled",
             {Installed::StateUpdateAvailable, true, Updates, false, 100, 1000, true, false},
             {kUpdate, "ic_map.png", "Update", nullptr, 0, false, Button::Offered, false, false, false, false,
              false}},
        Case{"AnUpdatableInstalledMapShowsNoButton",
             {Installed::StateUpdateAvailable, true, InstalledTable, false, 100, 0, false, false},
             {kNone, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              false, false, false}},
        Case{"AnUpdatableInstalledMapCanBeTicked",
             {Installed::StateUpdateAvailable, true, InstalledTable, true, 100, 0, false, true},
             {kSelect, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              true, true, true}},
        Case{"ADownloadShowsItsProgressAndCanBeCancelled",
             {Installed::StateFetching, true, Updates, false, 100, 10, false, false},
             {kCancel, "ic_progress_9.png", "Cancel", nullptr, 1, false, Button::Offered, true, false, false,
              false, false}},
        Case{"ADownloadThatNoLongerFitsIsCancelled",
             {Installed::StateFetching, false, Updates, false, 100, 0, false, false},
             {kCancel, "ic_progress_9.png", "Cancel", nullptr, 1, true, Button::Untouched, false, false,
              false, false, false}},
        Case{"ADownloadWithoutAnUpdatePackageIsNotConnected",
             {Installed::StateFetching, false, Updates, false, kNoUpdate, 0, false, false},
             {kCancel, "ic_full_map_done.png", "Cancel", nullptr, 1, false, Button::Untouched, false, false,
              false, false, false}},
        Case{"AnInstalledMapsDownloadShowsNoButtonInItsTable",
             {Installed::StateFetching, true, InstalledTable, false, 100, 0, false, false},
             {kNone, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              false, false, false}},
        Case{"AnInstalledMapUntickedInDeleteMode",
             {Installed::StateInstalled, true, InstalledTable, true, kNoUpdate, 0, false, false},
             {kSelect, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              true, true, false}},
        Case{"APendingDeletionCanBeTakenBack",
             {Installed::StateRemovalFetched, true, InstalledTable, true, kNoUpdate, 0, false, false},
             {kDiscard, "ic_full_map_pending.png", nullptr, "Cancel deletion", -1, false, Button::Untouched,
              false, true, true, false, false}},
        Case{"ANewMapFetchedCanBeDiscarded",
             {Installed::StateNewMapFetched, false, Updates, false, 100, 0, false, false},
             {kDiscard, "ic_full_map_pending.png", nullptr, "Discard new map", -1, false, Button::Untouched,
              false, true, false, false, false}},
        Case{"ANewMapCanBeAdded",
             {Installed::StateNotInstalled, false, Updates, false, 100, 1000, false, false},
             {kAdd, "ic_full_map_add.png", "Add map", nullptr, -1, false, Button::Offered, true, false, false,
              false, false}},
        Case{"ANewMapTooLargeForTheHeadUnit",
             {Installed::StateNotInstalled, false, Updates, false, 1000, 1000, false, false},
             {kAdd, "ic_full_map_add.png", "Add map", nullptr, -1, false, Button::TooLarge, false, false,
              false, false, false}},
        Case{"ARemovalUnderWayShowsNothing",
             {Installed::StateRemovalFetching, true, InstalledTable, true, kNoUpdate, 0, false, false},
             {kNone, "ic_full_map_done.png", nullptr, nullptr, -1, false, Button::Untouched, false, false,
              true, false, false}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Checks the picture alone, over the whole range of percentages and past its end.
TEST(PackageRowLooks, TheDownloadPictureHasEighteenStepsRoundedDown)
{
    RowLooks::RowFacts facts;
    facts.state = Installed::StateFetching;
    // Without an update package a download shows ic_full_map_done.png in place of a progress
    // picture.
    facts.hasUpdate = true;
    // Anything above 0 keeps this a download that still fits and is not cancelled.
    facts.projectedFree = 1;
    // The step is percent * 18 / 100 with the fraction dropped: 5 gives 0.9 and so 0, 6 gives 1.08
    // and so 1, 99 gives 17.82 and so 17. 120 would give 21 and is held at 18, the last picture
    // there is. The first pair spells out its type so that the type of the list can be deduced.
    for (const auto& [percent, step] :
         {std::pair{0, 0}, {5, 0}, {6, 1}, {50, 9}, {99, 17}, {100, 18}, {120, 18}}) {
        facts.downloadPercent = percent;
        EXPECT_EQ(RowLooks::rowLookOf(facts).icon,
                  QStringLiteral(":/MainWindow/ic_progress_%1.png").arg(step))
            << percent << "%";
    }
}

} // namespace
