#pragma once

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "RecordingDesktopPlatform.h"

#include "config/Preferences.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <memory>

// A map management screen against the fake supervisor, for the screen's behaviour tests: the
// brand's resources loaded, English, plenty of projected space on the head unit, a recording
// desktop; with a full-map manager on a thread of its own when the test asks for one
// (withFullMapManager) before it makes the screen. The screen, and every row it let go of, are
// gone after the test.
class MapScreenFixture : public testing::Test
{
protected:
    static constexpr qint64 kPlentyOfSpace = 1'000'000'000;

    void SetUp() override;
    void TearDown() override;

    // The manager the screen will be given; its signals arrive queued, as in the program.
    FakeFullMapManager& withFullMapManager();
    // A manager in the test's own thread, given to the supervisor.
    std::shared_ptr<FakeFullMapManager> withManager();
    NdsMapManagementScreen& makeScreen();
    // The screen, made on first use.
    NdsMapManagementScreen& screen() { return iScreen ? *iScreen : makeScreen(); }
    // Made (when not yet) and shown, laid out, events delivered.
    NdsMapManagementScreen& shownScreen();
    // The screen with the supervisor's packages sorted into its tables.
    NdsMapManagementScreen& rebuilt(const ScreenSupervisor::PackageList& packages);
    // Waits until every bar refresh set off so far has read the stick (those queued through the
    // event loop and those 100 ms later), with what the readings queued in turn: the next
    // reading is then one that a later step set off.
    void drainBarRefreshes();

    // A widget of a table's rows by its object name, after the rows of earlier rebuilds (let go
    // of with deleteLater) are gone; fails the test when there is none.
    template <typename Widget = QPushButton> Widget* rowWidget(QTableWidget* table, const char* name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* widget = table->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The enabled state of the header's five buttons as "CIAPH" (map updates, installed maps,
    // add maps, preferences, help), "-" for a disabled one; the same in all four headers, else
    // the first that differs is reported as "differs: ...".
    QString enabledTabButtons() const;
    // The header button checked in all four headers ("chartfixes", "installed", "add",
    // "preferences"), or "" when they do not agree or none is.
    QString checkedTabButton() const;

    RecordingDesktopPlatform iPlatform;
    std::unique_ptr<FakeSupervisor> iSupervisor = std::make_unique<FakeSupervisor>();
    std::shared_ptr<FakeFullMapManager> iManager;
    std::unique_ptr<ManagerThread> iManagerThread;
    std::unique_ptr<NdsMapManagementScreen> iScreen;
};
