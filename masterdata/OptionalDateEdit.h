#pragma once

#include <QDateEdit>

// A date field that can be left empty: empty shows blank and reads as an invalid
// date. Delete empties it; typing or clicking into an empty one starts at today.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // Invalid when empty.
    QDate optionalDate() const;
    void setOptionalDate(const QDate &date);
    bool isEmpty() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
