/*
 * Holds the fixed list of right groups and their rights, built once on first use and shared. It
 * also flattens that list into one list of names, each group name followed by its rights. The
 * rights dialog builds its tree from this list, and saves every name in it.
 */
#include "RightsTree.h"

using namespace Qt::StringLiterals;

const QList<RightsGroup> &rightsTree()
{
    // A function-local static: built on the first call and returned by reference afterwards.
    static const QList<RightsGroup> tree = {
        {u"采购管理"_s, {u"采购订单"_s, u"采购审核"_s, u"采购汇总"_s, u"采购查询"_s, u"执行采购订单"_s}},
        {u"销售管理"_s, {u"销售订单"_s, u"销售审核"_s, u"销售汇总"_s, u"销售查询"_s, u"执行销售单"_s}},
        {u"结算管理"_s, {u"结算"_s, u"利润分析"_s}},
        {u"汇总报表查询"_s,
         {u"采购结算统计"_s, u"销售结算统计"_s, u"收付款统计"_s, u"兑换积分查询"_s, u"业务员查询统计"_s,
          u"库存综合查询"_s, u"库存预警查询"_s, u"库存数据导入导出"_s, u"产品出入库明细表"_s}},
        {u"基础数据维护"_s,
         {u"产品及系列维护"_s, u"供应商信息维护"_s, u"客户资料维护"_s, u"员工信息维护"_s, u"仓库信息维护"_s,
          u"产品单位维护"_s, u"产品颜色维护"_s, u"包装方式维护"_s, u"加工要求维护"_s, u"会员积分设置"_s,
          u"业务员提成设置"_s}},
        {u"系统维护"_s,
         {u"用户权限设置"_s, u"修改密码"_s, u"备份数据库"_s, u"还原数据库"_s, u"升级数据库"_s, u"系统初始化"_s,
          u"系统参数设置"_s}},
        {u"调拨单管理"_s, {u"调拨仓库"_s, u"调拨审核"_s, u"调拨汇总"_s, u"调拨查询"_s}},
    };
    return tree;
}

QStringList allRightNames()
{
    QStringList names;
    for (const RightsGroup &group : rightsTree()) {
        names << group.name;
        // The group name is listed before its rights, like the rows of the rights dialog.
        names << group.rights;
    }
    return names;
}
