#include "ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include <algorithm>

namespace {
// A long remark would otherwise push every other column out of sight.
constexpr int widestFit = 400;
}

void fitColumnsToContents(QAbstractItemView &view, QHeaderView &header)
{
    // Rows beyond a few hundred only cost time: the widths are already seen.
    header.setResizeContentsPrecision(200);
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column))
            continue;
        const int wanted = std::min(widestFit, std::max(header.sectionSizeHint(column), view.sizeHintForColumn(column)));
        if (wanted > header.sectionSize(column))
            header.resizeSection(column, wanted);
    }
}
