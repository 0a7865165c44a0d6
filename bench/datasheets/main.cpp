// Speed of the datasheet run ("Adatlapok nyomtatása") to a PDF file.
//   bench_datasheets [stations] [pairs]  lays down a registry of fixed-service networks of eight
//                                 stations (default 200 stations) with the exchange export
//                                 benchmark's maker, prints every network, station, antenna and
//                                 equipment sheet of it as one job into a PDF with this program,
//                                 and writes the same texts at the same places of pages of the
//                                 same size with a plain QPdfWriter, in turn (default 3 pairs);
//                                 prints both medians and the ratio
//   bench_datasheets --print DIR PDF  the run of the registry under DIR into PDF
//   bench_datasheets --anchor BBOX PDF  the anchor: the words of BBOX (pdftotext -bbox of the
//                                 program's PDF) written into PDF at their places
// The anchor writes what the run's PDF holds, word by word, each at the place and the height
// `pdftotext -bbox` gives it: the same texts on the same pages, through the same PDF writer of
// the toolkit. The run alone selects the stations, reads their rows, builds the sheets' texts,
// lays them out and draws their frames and rules.

#include "../bench_support.h"
#include "../registry_env.h"

#include "platform/message.h"
#include "platform/report/forms/render.h"
#include "platform/report/output.h"
#include "station/reports/qevrep_nyomtatas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace qaltin;

namespace {

int print_registry(const QString& start, const QString& pdf)
{
    // Every run writes its PDF anew: the run asks before it replaces a file, and the answer
    // here is no.
    QFile::remove(pdf);
    ui::message_recorder quiet(ui::id_no);
    report::set_output_handler([](const report::document& doc, report::output_kind kind, const QString& target) {
        return kind == report::output_kind::pdf ? report::write_pdf(doc, target) : outcome::failure(QStringLiteral("only PDF"));
    });
    QDir::setCurrent(start);
    shell::app_context ctx;
    bench::set_environment(ctx, start);
    station::qevrep_nyomtatas run;
    run.oenv = ctx.radioenv;
    run.worker = ctx.cur_user;
    run.muvelet = QStringLiteral("Adatlap");
    run.partnerkod = run.halozatkod = run.okiratszam = run.allomaskod = QStringLiteral("*");
    run.pdf_file = pdf;
    run.nyomtatas();
    if (!run.printed() || !QFileInfo::exists(pdf)) {
        std::fprintf(stderr, "the run printed nothing: %s\n", qPrintable(run.failure()));
        for (const ui::message_request& m : quiet.messages())
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return 1;
    }
    std::printf("stations %lld\n", static_cast<long long>(run.selection().size()));
    return 0;
}

// The pages of `pdftotext -bbox` with their words, written at their places.
int write_anchor(const QString& bbox, const QString& pdf)
{
    QFile in(bbox);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QString html = QString::fromUtf8(in.readAll());
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QPdfWriter writer(pdf);
    writer.setResolution(72);
    QPainter painter;
    QFont font(QStringLiteral("DejaVu Sans"));
    int pages = 0;
    for (auto p = page.globalMatch(html); p.hasNext();) {
        const auto m = p.next();
        const qsizetype next = html.indexOf(QStringLiteral("<page "), m.capturedEnd());
        const QSizeF size(m.captured(1).toDouble(), m.captured(2).toDouble());
        writer.setPageSize(QPageSize(size, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        if (pages == 0) {
            if (!painter.begin(&writer))
                return 1;
        } else {
            writer.newPage();
        }
        ++pages;
        const QString body = html.mid(m.capturedEnd(), next < 0 ? -1 : next - m.capturedEnd());
        for (auto w = word.globalMatch(body); w.hasNext();) {
            const auto v = w.next();
            const double y_min = v.captured(2).toDouble(), y_max = v.captured(4).toDouble();
            font.setPixelSize(qMax(1, qRound((y_max - y_min) * 0.8)));
            painter.setFont(font);
            painter.drawText(QPointF(v.captured(1).toDouble(), y_max - (y_max - y_min) * 0.2), v.captured(5));
        }
    }
    return pages > 0 && painter.end() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::offscreen_unless_set();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--print" && args.size() >= 3)
        return print_registry(args[1], args[2]);
    if (args.value(0) == u"--anchor" && args.size() >= 3)
        return write_anchor(args[1], args[2]);

    const int stations = args.value(0, QStringLiteral("200")).toInt();
    const int pairs = args.value(1, QStringLiteral("3")).toInt();
    if (!bench::have_program(QStringLiteral("pdftotext"))) {
        std::fprintf(stderr, "pdftotext (poppler-utils) is needed\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QString start = tmp.filePath(QStringLiteral("registry"));
    const int networks = qMax(1, (stations + 7) / 8);
    if (!bench::make_registry(start, networks, 8))
        return 1;
    const QString self = QCoreApplication::applicationFilePath();
    const QString pdf = tmp.filePath(QStringLiteral("adatlapok.pdf")), bbox = tmp.filePath(QStringLiteral("adatlapok.html")),
                  anchor_pdf = tmp.filePath(QStringLiteral("anchor.pdf"));
    // The anchor's words come from a first run's PDF.
    if (bench::run_timed(self, {QStringLiteral("--print"), start, pdf}) < 0
        || bench::run_timed(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, bbox}) < 0) {
        std::fprintf(stderr, "the first run or its word list failed\n");
        return 1;
    }
    const bench::paired_times t = bench::run_paired(
        pairs, [&] { return bench::run_timed(self, {QStringLiteral("--print"), start, pdf}); },
        [&] { return bench::run_timed(self, {QStringLiteral("--anchor"), bbox, anchor_pdf}); });
    if (!t.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("registry: %d networks of 8 stations; the PDF %lld bytes, the anchor's %lld bytes\n", networks,
                static_cast<long long>(QFileInfo(pdf).size()), static_cast<long long>(QFileInfo(anchor_pdf).size()));
    bench::report("Printing the registry's datasheets into a PDF", QStringLiteral("QPdfWriter writing the same words at the same places"), t);
    return 0;
}
