#include "station/reports/report_database.h"

#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"

#include <QDir>

#include <cerrno>

namespace qaltin::station {

std::unique_ptr<report_database> report_database::create(const QString& base_dir)
{
    const outcome made = platform::make_path(base_dir);
    std::unique_ptr<report_database> r;
    int error = 0;
    if (made) {
        r.reset(new report_database(QDir(base_dir).filePath(QStringLiteral("run_XXXXXX"))));
        error = errno;  // the code of the run's directory that could not be made, read before anything else
    }
    if (!r || !r->dir_.isValid()) {
        const QString why = !made ? made.error() : platform::system_error_text(error);
        ui::message(QStringLiteral("Nem tudtam létrehozni az átmeti leválogatásokat tartalmazó\r\n") +
                        QDir::toNativeSeparators(base_dir) + QStringLiteral("\r\nkönyvtár bejegyzést, ezért kilépek!") +
                        QStringLiteral("\r\n") + why,
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return nullptr;
    }
    auto opened = db::database::open(db::container_path(r->dir_.path(), QStringLiteral("qevreport")));
    if (!opened) {
        ui::message(QStringLiteral("Sikertelen átmenti adatbázis nyitás!") + QStringLiteral("\r\n") + opened.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return nullptr;
    }
    r->db_ = *opened;
    // The run's own file, gone with the run: its many small writes need not wait for the disk.
    if (auto fast = r->db_.write_without_disk_sync(); !fast) {
        ui::message(QStringLiteral("Sikertelen átmenti adatbázis nyitás!") + QStringLiteral("\r\n") + fast.error(), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return nullptr;
    }
    return r;
}

report_database::~report_database()
{
    db_ = db::database();  // the file goes with the directory once its connection is closed
}

outcome report_database::create_table(const QString& table, const QString& columns) const
{
    for (const QString& sql : {QStringLiteral("DROP TABLE IF EXISTS %1").arg(db::quote_identifier(table)),
                               QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quote_identifier(table), columns)})
        if (auto done = db_.exec(sql); !done)
            return outcome::failure(db::with_engine_cause(done.error()));
    return {};
}

}  // namespace qaltin::station
