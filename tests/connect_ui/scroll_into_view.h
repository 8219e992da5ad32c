#pragma once

#include <QQuickItem>

#include <algorithm>

namespace korvane::test {

// Scrolls every scrolling view around `item` so that the item lies in its middle as far as the
// content allows, as a user scrolls to a control before pressing it (a click outside the window
// reaches nothing). The views settle at once (no flick animation).
inline void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* area = item ? item->parentItem() : nullptr; area; area = area->parentItem()) {
        if (!area->inherits("QQuickFlickable")) {
            continue;
        }
        auto* content = area->property("contentItem").value<QQuickItem*>();
        const double top = item->mapToItem(content, QPointF(0, 0)).y();
        const double origin = area->property("originY").toDouble();
        const double first = origin - area->property("topMargin").toDouble();
        const double last = std::max(first,
            origin + area->property("contentHeight").toDouble() + area->property("bottomMargin").toDouble()
                - area->height());
        area->setProperty("contentY", std::clamp(top - (area->height() - item->height()) / 2, first, last));
    }
}

} // namespace korvane::test
