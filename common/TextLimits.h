#pragma once

#include "Messages.h"

#include <QString>
#include <QStringView>

// How many characters each stored text takes. The schema declares its text columns
// without a length (older databases may hold longer texts, so it stays that way); the
// entry fields and the imports keep new texts to these limits instead. A field in a
// .ui form carries its limit as maxLength, which must match its column here.
namespace TextLimits {

enum class Kind { Name, Term, Code, Person, Phone, Address, Remark, Title, UserName, Password };

constexpr int of(Kind kind)
{
    switch (kind) {
    case Kind::Name:     return 100;  // company, product, maker, series, warehouse, cost names
    case Kind::Term:     return 50;   // entries of the small code tables, departments
    case Kind::Code:     return 50;   // product code, size, wall thickness, pinyin initials
    case Kind::Person:   return 50;   // a person's name
    case Kind::Phone:    return 50;
    case Kind::Address:  return 200;
    case Kind::Remark:   return 200;
    case Kind::Title:    return 100;  // printed titles and slogan
    case Kind::UserName: return 50;
    case Kind::Password: return 64;
    }
    return 0;
}

struct Column
{
    const char16_t *table;
    const char16_t *column;
    Kind kind;
};

// Every text column that a person or an import writes.
inline constexpr Column columns[] = {
    {u"cjInfo", u"cjmc", Kind::Name},        {u"cjInfo", u"dh", Kind::Phone},
    {u"cjInfo", u"dz", Kind::Address},       {u"cjInfo", u"bz", Kind::Remark},
    {u"xlInfo", u"xlmc", Kind::Name},        {u"xlInfo", u"bz", Kind::Remark},
    {u"cpInfo", u"xcdm", Kind::Code},        {u"cpInfo", u"pm", Kind::Name},
    {u"cpInfo", u"gg", Kind::Code},          {u"cpInfo", u"bh", Kind::Code},
    {u"cpInfo", u"ys", Kind::Term},          {u"cpInfo", u"bzfs", Kind::Term},
    {u"cpInfo", u"dw", Kind::Term},
    {u"gysInfo", u"gysmc", Kind::Name},      {u"gysInfo", u"lxr", Kind::Person},
    {u"gysInfo", u"lxdh", Kind::Phone},      {u"gysInfo", u"lxdz", Kind::Address},
    {u"KeHuInfo", u"dwmc", Kind::Name},      {u"KeHuInfo", u"zjm", Kind::Code},
    {u"KeHuInfo", u"jlr", Kind::Person},     {u"KeHuInfo", u"lxr", Kind::Person},
    {u"KeHuInfo", u"lxdh", Kind::Phone},     {u"KeHuInfo", u"cz", Kind::Phone},
    {u"KeHuInfo", u"sj", Kind::Phone},       {u"KeHuInfo", u"yx", Kind::Address},
    {u"ckInfo", u"ckmc", Kind::Name},        {u"dwInfo", u"jldw", Kind::Term},
    {u"ColorInfo", u"ysmc", Kind::Term},     {u"BzfsInfo", u"bzfs", Kind::Term},
    {u"jgyqInfo", u"jgyq", Kind::Name},
    {u"ygInfo", u"ygmc", Kind::Person},      {u"ygInfo", u"bm", Kind::Term},
    {u"ygInfo", u"tel", Kind::Phone},        {u"ygInfo", u"bz", Kind::Remark},
    {u"rkd_m", u"czr", Kind::Person},        {u"rkd_c", u"bz", Kind::Remark},
    {u"xsd_m", u"fhr", Kind::Person},        {u"xsd_m", u"ywy", Kind::Person},
    {u"xsd_c", u"bz", Kind::Remark},
    {u"dbd_m", u"dbr", Kind::Person},        {u"dbd_c", u"bz", Kind::Remark},
    {u"jsInfo", u"bz", Kind::Remark},        {u"jfdh", u"bz", Kind::Remark},
    {u"Cost", u"CostType", Kind::Name},      {u"Cost", u"remark", Kind::Remark},
    {u"PrintSet", u"rkdjbt", Kind::Title},   {u"PrintSet", u"xsdjbt", Kind::Title},
    {u"PrintSet", u"djggy", Kind::Title},    {u"PrintSet", u"gsxsdh", Kind::Phone},
    {u"PrintSet", u"gszhxx", Kind::Address},
    {u"userInfo", u"uname", Kind::UserName}, {u"userInfo", u"utruename", Kind::Person},
    // What is typed as a password; the column keeps its hash.
    {u"userInfo", u"upass", Kind::Password},
};

// The limit of a column; 0 for one that is not in the table.
inline int forColumn(QStringView table, QStringView column)
{
    for (const Column &c : columns) {
        if (table.compare(QStringView(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QStringView(c.column), Qt::CaseInsensitive) == 0)
            return of(c.kind);
    }
    return 0;
}

// What a refusal of an over-long text says.
inline QString tooLong(const QString &field, int limit)
{
    return QStringLiteral("%1不能超过%2个字符!").arg(field).arg(limit);
}

// A box of several lines has no maxLength: its text is checked when it is saved. Warns
// and returns true when the text is longer than the column takes.
inline bool refused(Messages &messages, const QString &field, const QString &text, QStringView table,
                    QStringView column)
{
    const int limit = forColumn(table, column);
    if (text.size() <= limit)
        return false;
    messages.warn(tooLong(field, limit));
    return true;
}

} // namespace TextLimits
