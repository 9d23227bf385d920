#pragma once

class QAbstractItemView;
class QHeaderView;

// Widens each shown column to its title and to what the rows in sight hold, so that
// a number or a date is read whole; never narrows what a person widened.
void fitColumnsToContents(QAbstractItemView &view, QHeaderView &header);
