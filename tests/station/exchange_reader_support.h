#pragma once
// A work directory for the tests of the exchange reader: exchange files made from a body
// of elements in a version, read into the work directory's exchange database through the
// run's event log, and the rows read back as text.

#include "station/exchange/event_log.h"
#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_format.h"
#include "station/exchange/exchange_reader.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace qaltin::station::exchange {

// A whole file around a body: the declaration, the root with the version, the body.
inline QByteArray exchange_file(const QString& version, const QString& body)
{
    const QString root = version.isNull() ? QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\">").arg(vendor_namespace())
                                          : QStringLiteral("<SPECTRAEXCHANGE xmlns=\"%1\" version=\"%2\">")
                                                .arg(vendor_namespace(), version);
    return encode_file_text(declaration_plain + crlf + root + crlf + body + crlf + closing_line);
}

class ExchangeReader : public ::testing::Test {
protected:
    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    std::unique_ptr<event_log> log = std::make_unique<event_log>(tmpdir());

    QString tmpdir() const { return dir.path() + u'/'; }
    QString file() const { return dir.file(QStringLiteral("minta.xml")); }

    // Writes the bytes as the file and reads it into a new exchange database.
    bool read(const QByteArray& bytes)
    {
        EXPECT_TRUE(qaltin::testing::write_file(file(), bytes));
        return xml_to_xmldbc(file(), tmpdir(), *log);
    }
    bool read(const QString& version, const QString& body) { return read(exchange_file(version, body)); }

    db::database exchange_db() const
    {
        auto d = db::database::open(exchange_db_path(tmpdir()), db::database::mode::existing);
        EXPECT_TRUE(d.ok()) << d.error().toStdString();
        return d.ok() ? *d : db::database();
    }
    // The rows of a query: columns joined by "|", rows by ";".
    QString rows(const QString& sql) const
    {
        const db::database d = exchange_db();
        auto q = d.exec(sql);
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        QStringList out;
        while (q && q->next()) {
            QStringList cols;
            for (int i = 0; i < q->record().count(); ++i)
                cols << q->value(i).toString();
            out << cols.join(u'|');
        }
        return out.join(u';');
    }
    qint64 total_rows() const
    {
        qint64 n = 0;
        const db::database d = exchange_db();
        for (const db::table_def& t : exchange_catalogue().tables())
            n += d.row_count(t.name);
        return n;
    }
    // The log's lines so far.
    QStringList log_lines()
    {
        log->close();
        const QString text = read_event_log(tmpdir()).value_or(QString());
        QStringList lines = text.split(crlf, Qt::SkipEmptyParts);
        return lines;
    }
};

}  // namespace qaltin::station::exchange
