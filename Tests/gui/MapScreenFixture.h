#pragma once

#include "ui/screens/NdsMapManagementScreen.h"

#include "config/Preferences.h"

#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

// A map management screen over a fake supervisor, in English, with plenty of projected space on
// the head unit; the screen is made on first use and gone, with every row it let go of, after the
// test.
class MapScreenFixture : public testing::Test
{
protected:
    static constexpr qint64 kPlentyOfSpace = 1'000'000'000;

    void SetUp() override
    {
        ASSERT_TRUE(GuiTest::loadBrandResources());
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));
        iSupervisor->setProjectedMapSpace(kPlentyOfSpace, 0);
    }

    void TearDown() override
    {
        iScreen.reset();
        iSupervisor.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<FakeFullMapManager> withManager()
    {
        auto manager = std::make_shared<FakeFullMapManager>();
        iSupervisor->setFullMapManager(manager);
        return manager;
    }

    NdsMapManagementScreen& screen()
    {
        if (!iScreen)
            iScreen = std::make_unique<NdsMapManagementScreen>(iSupervisor.get(), nullptr);
        return *iScreen;
    }

    // The screen with the supervisor's packages sorted into its tables.
    NdsMapManagementScreen& rebuilt(const ScreenSupervisor::PackageList& packages)
    {
        iSupervisor->setPackages(packages);
        screen().AdjustUpdatesModel();
        return *iScreen;
    }

    std::unique_ptr<FakeSupervisor> iSupervisor = std::make_unique<FakeSupervisor>();
    std::unique_ptr<NdsMapManagementScreen> iScreen;
};
