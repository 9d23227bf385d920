#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

// Types text into a widget as a person does: ASCII from the keyboard, anything else
// (Chinese) committed by an input method, as no key produces it.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}

// Edits a grid cell as a person does: opens its editor, types text over what it shows
// (or, with retype false, leaves it as shown) and presses Enter. Returns once the
// editor has closed and what it left to do afterwards has run.
inline void typeIntoCell(QAbstractItemView *grid, const QModelIndex &index, const QString &text, bool retype = true)
{
    grid->setCurrentIndex(index);
    grid->edit(index);
    QPointer<QLineEdit> editor;
    for (QLineEdit *edit : grid->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            editor = edit;
    }
    QVERIFY2(editor, "the cell opened no text editor");
    if (retype) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCoreApplication::processEvents();
}
