#pragma once

#include <Lodestar/InstalledPackageWithState.h>

#include <QSharedPointer>
#include <QString>
#include <QVector>

// Makes the engine adapter's packages in any of their nine derived states through Lodestar's
// public API (the engine's records, the candidates' states, the action), for the screens' tests:
//
//   auto bavaria = PackageBuilder(InstalledPackageWithState::StateUpdateAvailable).name("Bavaria").build();
//
// Defaults: product group 7, baseline 2, supplier 1, product 3, region 1, installed at version 1
// (not installed for StateNotInstalled, StateNewMapFetched and StateUnknown), 5000 bytes installed,
// a 1000-byte update to version 2, a 10-byte removal. build() throws std::logic_error when the
// package does not derive to the state asked for.
class PackageBuilder
{
public:
    using State = InstalledPackageWithState::PackageState;

    explicit PackageBuilder(State state);

    PackageBuilder& name(const QString& name);
    PackageBuilder& region(int regionId);
    PackageBuilder& product(int productId);
    // For StateFetching: an installed map's update (the default) or a new map being fetched.
    PackageBuilder& installed(bool installed);
    PackageBuilder& sizeInBytes(qint64 bytes);
    PackageBuilder& updateSizeInBytes(qint64 bytes);
    PackageBuilder& removalSizeInBytes(qint64 bytes);
    PackageBuilder& updateVersionName(const QString& name);
    PackageBuilder& downloadPercentage(int percentage);
    // The package stands for all regions of its product (region 0).
    PackageBuilder& allRegions();
    // The product's type bits (bit 0: navigation); 0 by default.
    PackageBuilder& productTypeMask(int mask);

    QSharedPointer<InstalledPackageWithState> build() const;

    // The nine states, in their enumeration order.
    static QVector<State> allStates();
    static const char* stateName(State state);

private:
    State iState;
    QString iName = QStringLiteral("Bavaria");
    int iRegion = 1;
    int iProduct = 3;
    bool iInstalled;
    qint64 iSize = 5000;
    qint64 iUpdateSize = 1000;
    qint64 iRemovalSize = 10;
    QString iUpdateVersionName = QStringLiteral("2024.Q2");
    int iPercentage = 0;
    int iTypeMask = 0;
};
