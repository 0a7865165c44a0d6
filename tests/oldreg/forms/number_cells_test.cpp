// The number cells of the old registries' grids, one table of grids: a stored value is shown
// and edited with every decimal of its field, an editor left unchanged writes nothing, a
// decimal too many is refused with the field rule's text (the file as it was), and a changed
// value lands with all its digits.

#include "oldreg/channels/forms/csatnev_karbantarto.h"
#include "oldreg/free_tables.h"
#include "oldreg/microwave/forms/mikro_gyors_dialog.h"
#include "oldreg/work_areas.h"

#include "common/cell_editing.h"
#include "common/test_support.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "platform/ui/field_delegate.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// The digest covers the whole file on disk, so equal digests before and after an edit mean that no
// byte of the table changed.
QByteArray md5_of(const QString& path)
{
    return QCryptographicHash::hash(read_file(path), QCryptographicHash::Md5).toHex();
}

// A grid opened over a cell that holds 7425.12345 in an N 11.5 field of `path`.
struct opened_grid {
    // Owns the window. `view` points into it and dies with it, so a copy of that pointer must not
    // outlive the grid.
    std::unique_ptr<QWidget> window;
    QTableView* view = nullptr;
    QModelIndex cell;
    QString path;
    QString field;  // the cell's field in the file
};

// The destructor's body runs before the members go, so the work areas close while the context and
// the folder with their files still exist. The test's own grid is a local and is gone before that.
class number_grid_env {
public:
    number_grid_env()
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.cur_user.jog = 63;
    }
    ~number_grid_env() { workspace::instance().close_all(); }

    temp_dir dir;
    shell::app_context ctx;
};

// Builds a microwave set whose first station holds 7425.12345 and opens the quick grid on it. The
// second station gives the grid another row, which the test leaves alone.
opened_grid quick_grid(number_grid_env& env)
{
    const QString mikrodir = env.ctx.radioenv.dir_path(env.ctx.radioenv.mikrodir);
    mikro_rows rows;
    rows.par = {mikro_partner(5, QStringLiteral("Öt Kft."))};
    rows.hal = {mikro_network(5, 1, QStringLiteral("M5-1"))};
    rows.all = {mikro_station(5, 1, 1, 7425.12345, 7100.5), mikro_station(5, 1, 2, 3510, 3410)};
    make_mikro_set(env.ctx.radioenv, mikrodir, rows);
    opened_grid g;
    g.path = QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf"));
    g.field = QStringLiteral("afr");
    // The dialog below takes this area by reference, so the area has to stay open as long as the
    // window lives.
    auto area = workspace::instance().open(QStringLiteral("mnyall"), g.path,
                                           *oldreg_catalogue().table(QStringLiteral("mikroall")));
    EXPECT_TRUE(area.ok());
    // A function that returns a value can't use ASSERT, so a failed open hands back a grid with a
    // null view and the test stops at its own check for that.
    if (!area)
        return g;
    (*area)->go_row(0);
    auto* dialog = new mikro_gyors_dialog(nullptr, **area, env.ctx.cur_user);
    g.window.reset(dialog);
    g.view = dialog->view();
    // The column is looked up by field name, so a change in the grid's column order doesn't move
    // the test to another cell.
    g.cell = g.view->model()->index(0, int(dialog->grid().fields().indexOf(g.field)));
    return g;
}

// The window is given no path and finds the table through the context's reference directory, so
// the file has to be written there before the window is made.
opened_grid channel_grid(number_grid_env& env)
{
    const QString refdir = env.ctx.radioenv.dir_path(env.ctx.radioenv.refdir);
    EXPECT_TRUE(QDir().mkpath(refdir));
    opened_grid g;
    g.path = QDir(refdir).filePath(QStringLiteral("csatornanev.dbf"));
    g.field = QStringLiteral("afr");
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    // The values follow the table's field order. 7425.12345 is the second, which makes it column 2
    // of the grid once the deletion mark has taken column 0.
    EXPECT_TRUE(dbf::write_table(g.path, *oldreg_catalogue().table(QStringLiteral("csatornanev")),
                                 {{QStringLiteral("CH1"), 7425.12345, 7100.5, QStringLiteral("F"), QStringLiteral("28M0"),
                                   QStringLiteral("M"), QString()}},
                                 o));
    auto* w = new csatnev_karbantarto;
    g.window.reset(w);
    EXPECT_TRUE(w->opened());
    g.view = w->grid();
    if (g.view)
        g.cell = g.view->model()->index(0, 2);  // "Adófreki", after the deletion mark
    return g;
}

struct grid_case {
    const char* name;
    std::function<opened_grid(number_grid_env&)> open;
    const char* header;  // the column's caption, as the refusal names it
};

// The quick grid heads its columns with the bare field name, the channel window with a caption.
// The refusal text is therefore built from the case's header and not from `field`.
const grid_case grid_cases[] = {
    {"mikro_gyors", quick_grid, "afr"},
    {"csatnev_karbantarto", channel_grid, "Adófreki"},
};

class number_cells : public ::testing::TestWithParam<grid_case> {
protected:
    number_grid_env env;
};

// The steps share one file and one starting digest. The edits that must write nothing come first,
// and the one that changes the file comes last.
TEST_P(number_cells, a_value_keeps_every_decimal_and_an_unchanged_cell_writes_nothing)
{
    opened_grid g = GetParam().open(env);
    ASSERT_NE(g.view, nullptr);
    ui::message_recorder rec;  // the set's maker has a recorder of its own
    g.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.window.get()));
    auto* cells = dynamic_cast<ui::field_delegate*>(g.view->itemDelegateForIndex(g.cell));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cell_text(g.cell), QStringLiteral("7425.12345"));
    const QByteArray before = md5_of(g.path);

    // A null text opens the editor and types nothing. The text it gives back has to carry all five
    // decimals, or accepting it would store a shortened number.
    EXPECT_EQ(edit_cell(g.view, g.cell, nullptr), QStringLiteral("7425.12345"));
    EXPECT_EQ(md5_of(g.path), before) << "Enter without typing";
    // A decimal comma and two extra zeros: seven decimals are typed, but the number is still
    // 7425.12345. It must count neither as a change nor as too many decimals.
    const QString same = QStringLiteral("7425,1234500");
    edit_cell(g.view, g.cell, &same);
    EXPECT_EQ(md5_of(g.path), before) << "the same number typed another way";

    const QString too_fine = QStringLiteral("7425.123456");
    edit_cell(g.view, g.cell, &too_fine);
    EXPECT_EQ(md5_of(g.path), before);
    // The recorder has been listening since before the first edit, so a single message also proves
    // that the two edits above raised none.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("A(z) „%1” mező: legfeljebb 5 tizedesjegyet tartalmazhat, a(z) „7425.123456” 6 tizedesjegyet "
                             "tartalmaz.")
                  .arg(QString::fromUtf8(GetParam().header)));
    EXPECT_EQ(cells->cell_text(g.cell), QStringLiteral("7425.12345"));
    // The refusal has to come before any write begins, so no journal may be left beside the table.
    EXPECT_FALSE(QFile::exists(QFileInfo(g.path).dir().filePath(QString::fromLatin1(dbf::journal_file_name))));

    // Only the fifth decimal differs, from 5 to 6, so a grid or writer that dropped a digit would
    // fail the checks below.
    const QString finer = QStringLiteral("7425.12346");
    edit_cell(g.view, g.cell, &finer);
    EXPECT_NE(md5_of(g.path), before);
    // Reads the row back from the file, apart from what the view shows. With no rows, value(0)
    // gives an empty text and the comparison fails instead of reading out of range.
    EXPECT_EQ(stored_rows(g.path, {g.field}).value(0), QStringLiteral("afr=7425.12346"));
    EXPECT_EQ(cells->cell_text(g.cell), QStringLiteral("7425.12346"));
}

// The case's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(grids, number_cells, ::testing::ValuesIn(grid_cases),
                         [](const ::testing::TestParamInfo<grid_case>& i) { return std::string(i.param.name); });

}  // namespace
