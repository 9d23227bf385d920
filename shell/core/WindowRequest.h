#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// How a window is asked to open: what it should show and in which mode. A menu command
// opens with the default request; a list opens an editor on a document, a query opens
// one read-only, the reminder opens the settlement on the due customers.
struct WindowRequest
{
    enum class Mode { Default, Add, Edit, View };

    Mode mode = Mode::Default;
    // The document or row to show; 0 for none.
    int id = 0;
    // Rows the window is limited to (the reminder's due customers).
    QList<int> ids;
    // Values prepared by the opener: a new document's header (column name → value), a
    // list's date range ("from", "to"), and so on. Each window documents what it reads.
    QVariantMap preset;
    // The window's caption when the opener sets one; display text only.
    QString caption;

    static WindowRequest add(QVariantMap preset = {}, QString caption = {})
    {
        return {Mode::Add, 0, {}, std::move(preset), std::move(caption)};
    }
    static WindowRequest edit(int id) { return {Mode::Edit, id, {}, {}, {}}; }
    static WindowRequest view(int id) { return {Mode::View, id, {}, {}, {}}; }
};
