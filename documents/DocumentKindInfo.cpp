#include "DocumentKindInfo.h"

using namespace Qt::StringLiterals;

const DocumentKindInfo &DocumentKindInfo::of(DocumentKind kind)
{
    static const DocumentKindInfo purchase{
        DocumentKind::Purchase, u"入库单"_s, u"rkd_m"_s, u"rkd_c"_s, u"rkdId"_s, u"rkbh"_s, u"rksj"_s, u"czr"_s,
        u"gysId"_s, u"rksl"_s, u"R"_s, 1, WindowKind::PurchaseEditor, u"执行采购订单"_s,
        u"入库单[%1]已执行,无法再次进行执行入库操作!"_s,
        u"执行入库后无法再进行修改,库存将会改变,您确定要对入库单[%1]进行入库操作吗?"_s,
        u"入库单[%1]执行入库成功!"_s, u"ckId"_s, QString(), u"dj"_s, u"sjzl"_s, QString(), QString(), QString(),
        QString()};
    static const DocumentKindInfo sales{
        DocumentKind::Sales, u"销售单"_s, u"xsd_m"_s, u"xsd_c"_s, u"xsdId"_s, u"xsbh"_s, u"xsrq"_s, u"fhr"_s,
        u"khId"_s, u"xssl"_s, u"X"_s, 2, WindowKind::SalesEditor, u"执行销售单"_s,
        u"销售单[%1]已执行,无法再次进行执行销售操作!"_s,
        u"执行销售出库后无法再进行修改,库存将会改变,您确定要对销售单[%1]进行出库操作吗?"_s,
        u"销售单[%1]执行出库成功!"_s, u"ckId"_s, QString(), u"dj"_s, u"sjzl"_s, u"xscd"_s, u"bzshl"_s, u"bzshl"_s,
        u"yf"_s};
    static const DocumentKindInfo transfer{
        DocumentKind::Transfer, u"调拨单"_s, u"dbd_m"_s, u"dbd_c"_s, u"dbdId"_s, u"dbdh"_s, u"dbrq"_s, u"dbr"_s,
        QString(), u"sl"_s, u"D"_s, 3, WindowKind::TransferEditor, QString(),
        u"调拨单[%1]已执行,无法再次进行执行调拨操作!"_s,
        u"执行调拨后无法再进行修改,库存将会改变,您确定要对调拨单[%1]进行入库操作吗?"_s,
        u"调拨单[%1]执行调拨成功!"_s, u"drckId"_s, u"dcckId"_s, QString(), QString(), QString(), QString(),
        QString(), QString()};
    switch (kind) {
    case DocumentKind::Purchase:
        return purchase;
    case DocumentKind::Sales:
        return sales;
    case DocumentKind::Transfer:
        break;
    }
    return transfer;
}
