#include "ui/rows/TableViewMapRow.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"
#include "ui/screens/NdsMapManagementScreen.h"

namespace {

const char* const kStyleSheet = ":/Styles/TableViewMapRow.qss";

} // namespace

TableViewMapRow::TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                                 const NWholechart::MapInfo& map)
    : QWidget(screen), iStewardManager(supervisor), iMap(map), iScreen(screen)
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

TableViewMapRow::TableViewMapRow(NdsMapManagementScreen* screen, ScreenSupervisor* supervisor,
                                 QSharedPointer<InstalledPackageWithState> package, bool inInstalledMapsList)
    : QWidget(screen), iStewardManager(supervisor), iPackage(std::move(package)),
      iMap(NWholechart::MapInfo::MapInvalid, 0), iScreen(screen), iInInstalledMapsList(inInstalledMapsList)
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

TableViewMapRow::~TableViewMapRow() = default;

void TableViewMapRow::initializeMapRow() {}

void TableViewMapRow::initializeFullMapRow() {}

void TableViewMapRow::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}
