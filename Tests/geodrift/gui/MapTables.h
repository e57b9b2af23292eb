#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;
class TableViewMapRow;

// The map management screen's tables read as a user reads them, for the GUI tests.
namespace MapTables {

// One entry per line: "title: Installed maps", "message: No maps available" (the title shown),
// "map: Bavaria" (a package row, by package name), "full map: M1" (by map id), "(empty)".
QStringList contents(const QTableWidget* table);

// The map row in the table of the package or map named so ("Bavaria", "M1"); null when none.
TableViewMapRow* mapRow(const QTableWidget* table, const QString& name);

// The line of the table that holds the widget; -1 when none does.
int lineOf(const QTableWidget* table, const QWidget* widget);

} // namespace MapTables
