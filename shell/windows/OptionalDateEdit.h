#pragma once

#include <QDateEdit>

#include <optional>

// A date field that can be left empty: empty shows blank and reads as no date.
// Delete empties it; typing or clicking into an empty one starts at today, so the
// digits typed fill the year, month and day and the calendar opens on this month.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // Invalid when empty.
    QDate optionalDate() const;
    std::optional<QDate> value() const;
    void setOptionalDate(const QDate &date);
    void clearValue() { setOptionalDate({}); }
    bool isEmpty() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
