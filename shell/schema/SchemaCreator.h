#pragma once

#include <QString>

class Db;

// Creates the tables of a new, empty database with their initial rows, and the
// built-in user "经理" holding every right. All of it stands or falls together.
namespace SchemaCreator {

QString script(const Db &db);
void create(Db &db, const QString &managerPassword);

} // namespace SchemaCreator
