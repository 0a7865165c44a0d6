#pragma once
// A small VHF/UHF registry for the floppy exchange tests: partner "   7" with two licences of
// network "  1" (12/2001 and 12/2002), three stations, frequencies and a tower only for the
// stations of the first licence, accented texts in every converted file.

#include "common/test_support.h"
#include "platform/db/schema.h"
#include "shell/app_context.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace qaltin::testing {

// Writes the fixture's rows into the set of `urhdir` (made when missing) and closes it again.
void write_floppy_fixture(const QString& urhdir, const shell::radiokornyezet& env);

// The visible rows of a table of the set, each as its fields by name, in file order.
QList<QVariantMap> table_rows(const QString& urhdir, const QString& table);

// A test with the fixture in `source` (the directory urhdbf of a fresh start directory), an
// empty exchange directory `datdir`, a running context with every right; the tables closed
// at its end.
class floppy_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    temp_dir dir;
    shell::app_context ctx;
    QString source, datdir;
};

// A DBF table of other programs, made of the fields given (FoxPro 2, the code page's mark).
db::field_def text_field(const char* name, int width);
db::field_def number_field(const char* name, int width, int decimals = 0);
void write_dbf(const QString& path, const QList<db::field_def>& fields, const QList<QVariantList>& rows, int code_page = 1250);

// The child of a killed import: when `dir_var` names its directory, `import` (that directory, a
// context with every right) runs once a round between the kill count's start and its end, and
// each finished round says "imported N"; without it the test skips.
void killed_import_child(const char* dir_var, const std::function<bool(const QString& root, shell::app_context& ctx)>& import);

// The parent: counts the changes of one round of the child (then `counted` looks at what it
// left), and for each change in turn runs `reset`, kills the child there and runs `check`.
void kill_at_every_change(const QString& child_filter, const QStringList& env, const std::function<void()>& counted,
                          const std::function<void()>& reset, const std::function<void()>& check);

}  // namespace qaltin::testing
