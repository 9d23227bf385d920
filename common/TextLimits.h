#pragma once

#include "Db.h"
#include "Messages.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <initializer_list>
#include <utility>

// How many characters each stored text takes. The schema declares its text columns
// without a length (older databases may hold longer texts, so it stays that way); the
// entry fields, the imports and the stores keep new texts to these limits instead. A
// field in a .ui form carries its limit as maxLength, which must match its column here.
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
    const char16_t *label;   // as its entry field names it
};

// Every text column that a person or an import writes.
inline constexpr Column columns[] = {
    {u"cjInfo", u"cjmc", Kind::Name, u"厂家名称"},      {u"cjInfo", u"dh", Kind::Phone, u"电话"},
    {u"cjInfo", u"dz", Kind::Address, u"地址"},         {u"cjInfo", u"bz", Kind::Remark, u"备注"},
    {u"xlInfo", u"xlmc", Kind::Name, u"系列"},          {u"xlInfo", u"bz", Kind::Remark, u"备注"},
    {u"cpInfo", u"xcdm", Kind::Code, u"代码"},          {u"cpInfo", u"pm", Kind::Name, u"名称"},
    {u"cpInfo", u"gg", Kind::Code, u"规格"},            {u"cpInfo", u"bh", Kind::Code, u"壁厚"},
    {u"cpInfo", u"ys", Kind::Term, u"颜色"},            {u"cpInfo", u"bzfs", Kind::Term, u"包装方式"},
    {u"cpInfo", u"dw", Kind::Term, u"单位"},            {u"cpInfo", u"kcdw", Kind::Term, u"库存单位"},
    {u"cpInfo", u"bzdw", Kind::Term, u"包装单位"},
    {u"gysInfo", u"gysmc", Kind::Name, u"供应商名称"},  {u"gysInfo", u"lxr", Kind::Person, u"联系人"},
    {u"gysInfo", u"lxdh", Kind::Phone, u"联系电话"},    {u"gysInfo", u"lxdz", Kind::Address, u"联系地址"},
    {u"KeHuInfo", u"dwmc", Kind::Name, u"单位名称"},    {u"KeHuInfo", u"zjm", Kind::Code, u"助记码"},
    {u"KeHuInfo", u"jlr", Kind::Person, u"经理人"},     {u"KeHuInfo", u"lxr", Kind::Person, u"联系人"},
    {u"KeHuInfo", u"lxdh", Kind::Phone, u"联系电话"},   {u"KeHuInfo", u"cz", Kind::Phone, u"传真"},
    {u"KeHuInfo", u"sj", Kind::Phone, u"手机"},         {u"KeHuInfo", u"yx", Kind::Address, u"地址"},
    {u"ckInfo", u"ckmc", Kind::Name, u"仓库名称"},      {u"dwInfo", u"jldw", Kind::Term, u"计量单位"},
    {u"ColorInfo", u"ysmc", Kind::Term, u"颜色名称"},   {u"BzfsInfo", u"bzfs", Kind::Term, u"包装方式"},
    {u"jgyqInfo", u"jgyq", Kind::Name, u"加工要求"},
    {u"ygInfo", u"ygmc", Kind::Person, u"员工名称"},    {u"ygInfo", u"bm", Kind::Term, u"部门"},
    {u"ygInfo", u"tel", Kind::Phone, u"电话"},          {u"ygInfo", u"bz", Kind::Remark, u"备注"},
    {u"rkd_m", u"czr", Kind::Person, u"操作人"},        {u"rkd_c", u"bz", Kind::Remark, u"备注"},
    {u"xsd_m", u"fhr", Kind::Person, u"发货人"},        {u"xsd_m", u"ywy", Kind::Person, u"业务员"},
    {u"xsd_m", u"thfs", Kind::Term, u"提货方式"},       {u"xsd_m", u"sfxyjg", Kind::Term, u"是否加工"},
    {u"xsd_c", u"bz", Kind::Remark, u"备注"},
    {u"dbd_m", u"dbr", Kind::Person, u"调拨人"},        {u"dbd_c", u"bz", Kind::Remark, u"备注"},
    {u"jsInfo", u"bz", Kind::Remark, u"备注"},          {u"jfdh", u"bz", Kind::Remark, u"兑换备注"},
    {u"jfdh", u"khmc", Kind::Name, u"客户"},
    {u"Cost", u"CostType", Kind::Name, u"费用名称"},    {u"Cost", u"remark", Kind::Remark, u"费用说明"},
    {u"Cost", u"UserName", Kind::Person, u"操作员"},
    {u"PrintSet", u"rkdjbt", Kind::Title, u"采购单据标题"}, {u"PrintSet", u"xsdjbt", Kind::Title, u"销售单据标题"},
    {u"PrintSet", u"djggy", Kind::Title, u"单据广告语"},    {u"PrintSet", u"gsxsdh", Kind::Phone, u"公司销售电话"},
    {u"PrintSet", u"gszhxx", Kind::Address, u"公司账户信息"},
    {u"userInfo", u"uname", Kind::UserName, u"登录名"}, {u"userInfo", u"utruename", Kind::Person, u"真实姓名"},
    // What is typed as a password; the column keeps its hash.
    {u"userInfo", u"upass", Kind::Password, u"密码"},
};

inline const Column *find(QStringView table, QStringView column)
{
    for (const Column &c : columns) {
        if (table.compare(QStringView(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QStringView(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The limit of a column; 0 for one that is not in the table.
inline int forColumn(QStringView table, QStringView column)
{
    const Column *c = find(table, column);
    return c ? of(c->kind) : 0;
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

// What a store checks before it writes anything: the entry fields keep their texts
// short, but an import or another caller may not. The refusal of a text longer than its
// column takes, naming the field; empty when it fits or the column is not in the table.
inline QString overLong(QStringView table, QStringView column, QStringView text)
{
    // No column takes fewer: a short text needs no look-up, and a document's lines are many.
    constexpr int fewest = std::min({of(Kind::Name), of(Kind::Term), of(Kind::Code), of(Kind::Person),
                                     of(Kind::Phone), of(Kind::Address), of(Kind::Remark), of(Kind::Title),
                                     of(Kind::UserName), of(Kind::Password)});
    if (text.size() <= fewest)
        return {};
    const Column *c = find(table, column);
    return c && text.size() > of(c->kind) ? tooLong(QString::fromUtf16(c->label), of(c->kind)) : QString();
}

// The same refusal thrown as DbError.
inline void requireFits(QStringView table, QStringView column, QStringView text)
{
    if (const QString refusal = overLong(table, column, text); !refusal.isEmpty())
        throw DbError(refusal);
}

inline void requireFits(QStringView table, std::initializer_list<std::pair<QStringView, QStringView>> texts)
{
    for (const auto &[column, text] : texts)
        requireFits(table, column, text);
}

} // namespace TextLimits
