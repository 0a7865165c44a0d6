#pragma once
// Readers of written workbooks for the tests: LibreOffice as the independent one, and a
// walk over the compound file and its records for what LibreOffice forgives.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qaltin::testing::xls_check {

// Empty when LibreOffice can be run; else why the test cannot.
QString missing_libreoffice();

// A cell as LibreOffice holds it: "s" text, "n:450.125" number, "d:2026-12-26" date,
// "b:TRUE" logical, "" empty. Texts are compared through the CSV, which shows them whole.
struct sheet_view {
    QString error;                  // LibreOffice's own output when it could not convert
    QString name;                   // of the first sheet
    QList<QStringList> cells;       // from the first sheet, as above
    QList<double> column_widths;    // inches, first columns
    QList<QStringList> csv;         // the cells as shown, UTF-8
};

// Runs LibreOffice headless with the arguments: one conversion at a time across every test
// process, on one profile made once, with a home of its own; a run killed by a signal is
// tried once more. Answers the exit code (-1 when it did not end normally) and its output.
// Only a test with "libreoffice" in its name may call it (any case): ctest runs those one at
// a time, and any other test fails here.
int run_libreoffice(const QStringList& args, QByteArray* log = nullptr);

// Converts each file (CSV, and with details the flat ODS as well) through run_libreoffice
// into work_dir and reads the results, one view a file.
QList<sheet_view> open_with_libreoffice(const QStringList& files, const QString& work_dir, bool details = true);

// The stream of a compound file by name, following the FAT (and DIFAT) the way a reader
// does; the error says what is broken.
struct stream_read {
    QByteArray data;
    QString error;
    int difat_sectors = 0;
};
stream_read read_stream(const QByteArray& file, const QString& name);

struct record {
    quint16 type;
    int offset;  // of the header in the stream
    QByteArray body;
};
// The records up to the last EOF; the error names the first one that runs past the stream.
QList<record> records(const QByteArray& stream, QString* error);

// The shared string table of an Excel 97 stream, read across its CONTINUE records.
QStringList shared_strings(const QList<record>& recs, QString* error);

}  // namespace qaltin::testing::xls_check
