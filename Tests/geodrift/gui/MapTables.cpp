/*
 * Turns a map table into short text lines and finds rows in it, so a test can compare a whole
 * table with a list of strings. The lookups walk the rows from the top and read the widget in
 * column 0 only. A map row goes by its package's name or, without a package, by its full map's
 * packageId.
 */
#include "MapTables.h"

#include "ui/rows/TableViewMapRow.h"

#include <QLabel>
#include <QTableWidget>

namespace MapTables {

namespace {

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(empty)");
    if (const auto* row = qobject_cast<const TableViewMapRow*>(widget))
        return row->package() ? QStringLiteral("map: %1").arg(row->package()->getName())
                              : QStringLiteral("full map: %1").arg(row->map().packageId);
    if (widget->objectName() == QLatin1String("TableViewTitleRow"))
        return QStringLiteral("title: %1")
            .arg(widget->findChild<QLabel*>(QStringLiteral("labelTitle"))->text());
    if (widget->objectName() == QLatin1String("TableViewMessageRow")) {
        for (const char* name : {"labelTitleMessageRow", "labelTitleUpdateRequired"}) {
            const QLabel* title = widget->findChild<QLabel*>(QLatin1String(name));
            // isHidden() also works in a table that is not shown yet, where isVisible() would be
            // false for each label. With both titles hidden the row falls through to "other:".
            if (!title->isHidden())
                return QStringLiteral("message: %1").arg(title->text());
        }
    }
    return QStringLiteral("other: %1").arg(widget->objectName());
}

} // namespace

QStringList contents(const QTableWidget* table)
{
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row)
        lines << describe(table->cellWidget(row, 0));
    return lines;
}

TableViewMapRow* mapRow(const QTableWidget* table, const QString& name)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // Null for title rows, message rows and empty cells alike. Of several rows with the same
        // name the topmost is returned.
        auto* mapRow = qobject_cast<TableViewMapRow*>(table->cellWidget(row, 0));
        if (!mapRow)
            continue;
        const QString rowName = mapRow->package() ? mapRow->package()->getName() : mapRow->map().packageId;
        if (rowName == name)
            return mapRow;
    }
    return nullptr;
}

int lineOf(const QTableWidget* table, const QWidget* widget)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // Compares addresses, so a null widget finds the first empty cell.
        if (table->cellWidget(row, 0) == widget)
            return row;
    }
    return -1;
}

} // namespace MapTables
