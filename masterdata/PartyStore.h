#pragma once

#include "DataTable.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <optional>

class Db;

// What the supplier dialog edits of a gysInfo row.
struct SupplierFields
{
    QString gysmc;
    QString lxr;
    QString lxdh;
    QString lxdz;
    double zhje = 0;
};

// What the customer dialog edits of a KeHuInfo row; an invalid date is no date.
struct CustomerFields
{
    QString dwmc;
    QString zjm;
    QString jlr;
    QString lxr;
    QString lxdh;
    QString cz;
    QString sj;
    QString yx;
    double zhje = 0;
    QDate accountDate;
    // Set when read: the stored mnemonic is NULL rather than empty text.
    bool zjmIsNull = false;
};

// The customer search: each field that is set must be contained in its column.
struct CustomerSearch
{
    std::optional<QString> dwmc;
    std::optional<QString> jlr;
    std::optional<QString> lxr;
};

// Reads and writes the suppliers and customers for their lists and dialogs.
// Executions and settlements move the balances (zhje, jf) from other workstations
// while a dialog is open, so an edit writes only the columns that changed in it. An
// update or delete of a row another workstation deleted throws VanishedRow, named by
// the name it had before.
class PartyStore
{
public:
    explicit PartyStore(Db &db);

    // Every supplier in table order.
    DataTable suppliers() const;
    std::optional<SupplierFields> supplier(int id) const;
    int addSupplier(const SupplierFields &fields) const;
    // Writes the columns in which after differs from before; false when none did.
    bool updateSupplier(int id, const SupplierFields &before, const SupplierFields &after) const;
    // A party goes only while no document names it and its balance is 0; else the
    // refusal says why, naming one such document. Empty when deleted. The row is
    // locked first, so a save or an execution naming it waits or is refused.
    QString deleteSupplier(int id, const QString &name) const;

    DataTable customers(const CustomerSearch &search = {}) const;
    std::optional<CustomerFields> customer(int id) const;
    // True when another customer holds the code; ownId is left out of the count.
    bool IsZjmDuplicate(const QString &zjm, std::optional<int> ownId = std::nullopt) const;
    int addCustomer(const CustomerFields &fields) const;
    bool updateCustomer(int id, const CustomerFields &before, const CustomerFields &after) const;
    QString deleteCustomer(int id, const QString &name) const;

    // The column → value pairs in which after differs from before, ready to bind.
    static QVariantMap changes(const SupplierFields &before, const SupplierFields &after);
    static QVariantMap changes(const CustomerFields &before, const CustomerFields &after);

private:
    // What the two deletes share: the party's table, its documents' header table and
    // party and number columns, and the nouns of the messages.
    struct PartyKind
    {
        QString table;
        QString noun;
        QString documents;
        QString partyColumn;
        QString numberColumn;
        QString documentNoun;
    };
    QString remove(const PartyKind &kind, int id, const QString &name) const;
    bool update(const QString &table, int id, const QVariantMap &changes, const QString &kind,
                const QString &name) const;

    Db &m_db;
};

// A text as it is written: an empty text stays empty text, never NULL.
QString storedText(const QString &text);
