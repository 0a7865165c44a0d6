/*
 * Counts which window uses which database container, so that windows share one connection per
 * container. dbc_open turns the path into its absolute form, opens the storage file if no
 * connection is held yet, and enters the window and path as a row; dbc_close clears that row and
 * drops the connection when no other row names the path. Rows and connections sit in one registry
 * shared by the instances, so a change through one is seen by the others.
 */
#include "shell/windbcuse.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <array>

namespace qaltin::shell {

using row_t = std::array<QString, windbcuse::awdu_maxcol>;

// A row is free when its first cell, the window name, is empty. The connections are keyed by the
// same absolute path that dbc_open writes into the second cell.
struct windbcuse::registry {
    QList<row_t> rows = QList<row_t>(99);
    QHash<QString, db::database> open;  // absolute path -> the container's connection
};

namespace {

std::weak_ptr<windbcuse::registry>& program_wide()
{
    // A weak pointer does not keep the registry alive: it goes with the last windbcuse that holds
    // it, and the next constructor makes a new one.
    static std::weak_ptr<windbcuse::registry> array;
    return array;
}

const QString problem = QStringLiteral("Probléma");
const QString open_title = QStringLiteral("Probléma, WinDbcUse.Dbc_Open rutin");
const QString close_title = QStringLiteral("Probléma, WinDbcUse.Dbc_Close rutin");

QString bad_parameter(const char* variable)
{
    return QStringLiteral("Helytelen paraméter átadás WinDbcUse.%1 változóban!\r\nKérem jelezze a fejlesztőnek!")
        .arg(QString::fromLatin1(variable));
}

// The code for the first of the two names that is not a text (after its message), or 0.
int bad_names(const QString& window_name, const QString& container_path, const QString& title, int window_code)
{
    // The second code is one below the first: with -111 passed in, a null window name answers -111
    // and a null path -112.
    if (window_name.isNull()) {
        ui::message(bad_parameter("sWinName"), ui::msg_warning, title);
        return window_code;
    }
    if (container_path.isNull()) {
        ui::message(bad_parameter("sDbcName"), ui::msg_warning, title);
        return window_code - 1;
    }
    return 0;
}

int find_pair(const QList<row_t>& rows, const QString& window_name, const QString& path)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i][0] == window_name && rows[i][1] == path)
            return i;
    return -1;
}

bool path_registered(const QList<row_t>& rows, const QString& path)
{
    // Freed rows are passed over by their empty window name.
    for (const row_t& r : rows)
        if (!r[0].isEmpty() && r[1] == path)
            return true;
    return false;
}

}  // namespace

windbcuse::windbcuse()
{
    rows_ = program_wide().lock();
    if (!rows_) {
        rows_ = std::make_shared<registry>();
        program_wide() = rows_;
    }
}

int windbcuse::awdu_maxrow_access() const
{
    return int(rows_->rows.size());
}

void windbcuse::awdu_maxrow_assign(int rows)
{
    // The array only grows.
    if (rows > rows_->rows.size())
        rows_->rows.resize(rows);
}

QString windbcuse::cell(int row, int column) const
{
    if (row < 1 || row > rows_->rows.size() || column < 1 || column > awdu_maxcol)
        return QString();
    return rows_->rows[row - 1][column - 1];
}

QString windbcuse::absolute_path(const QString& container_path)
{
    QString p = QDir::fromNativeSeparators(container_path.trimmed());
    // fromNativeSeparators converts backslashes only on Windows, so they are replaced here for the
    // other systems. With the start directory /q, ".\dbf\a.dbc" becomes "/q/dbf/a.dbc".
    p.replace(u'\\', u'/');
    if (p.isEmpty())
        return p;
    if (QDir::isAbsolutePath(p))
        return QDir::cleanPath(p);
    app_context* ctx = app_context::current();
    // Without a context, its paths or a start directory, a relative path counts from the current
    // directory.
    const QString base = (ctx && ctx->paths && !ctx->paths->start_dir.isEmpty()) ? ctx->paths->start_dir
                                                                                : QDir::currentPath();
    return QDir::cleanPath(QDir(base).filePath(p));
}

QString windbcuse::storage_file(const QString& container_path)
{
    const QFileInfo fi(container_path);
    if (fi.suffix().compare(QLatin1String("dbc"), Qt::CaseInsensitive) == 0)
        return db::container_path(fi.path(), fi.completeBaseName());
    return container_path;
}

int windbcuse::reg_winname_dbcname(const QString& window_name, const QString& container_path)
{
    if (window_name.isNull()) {
        ui::message(QStringLiteral("reg_winname_dbcname eljárás helytelen paraméterrel került meghívásra! "
                                   "Jelezze a fejlesztőnek!"),
                    ui::msg_warning, problem);
        return -101;
    }
    if (container_path.isNull()) {
        ui::message(QStringLiteral("reg_winname_dbcname eljárás helytelen paraméterrel (sRegDbcFullName) került "
                                   "meghívásra! Jelezze a fejlesztőnek!"),
                    ui::msg_warning, problem);
        return -102;
    }
    // The path is only trimmed here, not made absolute; dbc_open passes the absolute form, which
    // is also what dbc_close searches for.
    const QString name = window_name.trimmed();
    const QString path = container_path.trimmed();
    QList<row_t>& rows = rows_->rows;
    // A pair that is already registered keeps its row, so opening twice from one window takes one
    // row and one dbc_close frees it.
    if (const int at = find_pair(rows, name, path); at >= 0)
        return at + 1;
    int free = -1;
    for (int i = 0; i < rows.size() && free < 0; ++i)
        if (rows[i][0].isEmpty())
            free = i;
    if (free < 0) {
        // The first of the added rows is used: with 99 full rows the index is 99, the array grows
        // to 199 and the answer is 100.
        free = int(rows.size());
        rows.resize(rows.size() + 100);
    }
    const QFileInfo fi(path);
    QString dir = fi.path();
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const QString file = fi.fileName();
    // The last cell is the file name without its last four characters, a dot and three letters:
    // "adat.dbc" gives "adat".
    rows[free] = {name, path, dir, file, file.left(qMax(0, int(file.size()) - 4))};
    return free + 1;
}

int windbcuse::dbc_open(const QString& window_name, const QString& container_path, const QString& alias_prefix)
{
    if (const int bad = bad_names(window_name, container_path, open_title, -111))
        return bad;
    if (alias_prefix.isNull()) {
        ui::message(bad_parameter("sAliasPrefix"), ui::msg_warning, open_title);
        return -113;
    }
    const QString path = absolute_path(container_path);
    const QString file = storage_file(path);
    // The file is tested before opening, so a wrong path gets the message and -114, while -119 is
    // left for a file that exists but does not open.
    if (path.isEmpty() || !QFileInfo(file).isFile()) {
        ui::message(QStringLiteral("Nem található adatbázis a hivatkozott helyen és néven!\r\n"
                                   "Kérem ellenőrizze a környezeti változók beállításait!\r\n"
                                   "Adatbázis helye és neve: %1")
                        .arg(container_path.trimmed()),
                    ui::msg_warning, problem);
        return -114;
    }
    // Both tests are needed: reg_winname_dbcname can enter a path without opening it, and then the
    // connection still has to be made.
    if (path_registered(rows_->rows, path) && rows_->open.contains(path))
        return reg_winname_dbcname(window_name, path);
    auto opened = db::database::open(file, db::database::mode::existing);
    if (!opened || !opened->is_open())
        return -119;
    rows_->open.insert(path, *opened);
    return reg_winname_dbcname(window_name, path);
}

int windbcuse::dbc_close(const QString& window_name, const QString& container_path)
{
    if (const int bad = bad_names(window_name, container_path, close_title, -121))
        return bad;
    const QString path = absolute_path(container_path);
    QList<row_t>& rows = rows_->rows;
    const int at = find_pair(rows, window_name.trimmed(), path);
    if (at < 0)
        return -123;
    rows[at] = row_t{};
    // The row is cleared first, so the search finds only other windows that still hold the
    // container.
    if (!path_registered(rows, path))
        rows_->open.remove(path);
    return at + 1;
}

std::optional<db::database> windbcuse::database(const QString& container_path) const
{
    const auto it = rows_->open.constFind(absolute_path(container_path));
    if (it == rows_->open.constEnd() || !it->is_open())
        return std::nullopt;
    return *it;
}

void windbcuse::reset()
{
    // The shared registry is emptied in place, so the other instances lose their rows and
    // connections too.
    rows_->open.clear();
    rows_->rows = QList<row_t>(99);
}

windbcuse& owindbcuse()
{
    // This instance lives until the program ends and keeps the shared registry alive from its
    // first use.
    static windbcuse instance;
    return instance;
}

}  // namespace qaltin::shell
