#pragma once

class DataTable;
class Db;

// The print settings that every printed document shows, under the field names the
// report templates use: 入库单据标题, 销售单据标题, 单据广告语, 公司销售电话 and
// 公司账户信息. The settings table holds one row.
DataTable OpenPrintSettings(const Db &db);
